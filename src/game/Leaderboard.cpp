#include "game/Leaderboard.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/io/DataSync.h"
#include "platform/io/Settings.h"
#include "platform/io/Trace.h"

std::string Leaderboard::ScoreLeaderboardId() { return Settings::Get("LeaderboardId", "loopburst_score"); }

std::string Leaderboard::Path() { return Application::persistentDataPath() + FileName; }

void Leaderboard::SubmitScore(int64_t score) { SubmitScore(ScoreLeaderboardId(), score); }

void Leaderboard::SubmitScore(const std::string& leaderboardId, int64_t score) {
    nlohmann::ordered_json line{{"leaderboard", leaderboardId}, {"score", score}};
    std::ofstream out(Path(), std::ios::app | std::ios::binary);
    if (out) out << line.dump() << '\n';
    out.close();  // a failure to write shows up here too
    const bool written = !out.fail();
    if (written) DataSync::AfterWrite();  // in a page, the data folder is stored after every write
    if (Trace::enabled())
        Trace::Write("leaderboard", {{"leaderboard", leaderboardId}, {"score", score}, {"written", written}});
}
