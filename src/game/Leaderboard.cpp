/*
 * Writes each submitted score to the trace, under the id from the settings unless the caller names
 * one; with tracing off nothing happens.
 */
#include "game/Leaderboard.h"

#include "platform/io/Settings.h"
#include "platform/io/Trace.h"

std::string Leaderboard::ScoreLeaderboardId() { return Settings::Get("LeaderboardId", "loopburst_score"); }

void Leaderboard::SubmitScore(int64_t score) { SubmitScore(ScoreLeaderboardId(), score); }

void Leaderboard::SubmitScore(const std::string& leaderboardId, int64_t score) {
    if (Trace::enabled()) Trace::Write("leaderboard", {{"leaderboard", leaderboardId}, {"score", score}});
}
