#include "game/Leaderboard.h"

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Settings.h"
#include "platform/io/Trace.h"

std::string Leaderboard::ScoreLeaderboardId() { return Settings::Get("LeaderboardId", "loopburst_score"); }

std::string Leaderboard::Path() { return Application::persistentDataPath() + FileName; }

void Leaderboard::SubmitScore(int64_t score) { SubmitScore(ScoreLeaderboardId(), score); }

void Leaderboard::SubmitScore(const std::string& leaderboardId, int64_t score) {
    nlohmann::ordered_json line{{"leaderboard", leaderboardId}, {"score", score}};
    std::string why;
    const bool written = Files::AppendLine(Path(), line.dump(), &why);
    // The service would not say either, but a player whose scores vanish should be able to find out why.
    if (!written) Log::Warning("the score was not recorded: " + why);
    if (Trace::enabled())
        Trace::Write("leaderboard", {{"leaderboard", leaderboardId}, {"score", score}, {"written", written}});
}
