#pragma once
// The online score leaderboard, on the desktop a local file: every submission is one JSON line
// ({"leaderboard": id, "score": n}) appended whole, or not at all, to "leaderboard.jsonl" in the data
// folder. Like the real service it answers the game nothing and a failed write is not retried; the trace
// line says whether it was written and stderr why not.
#include <cstdint>
#include <string>

class Leaderboard {
public:
    static constexpr const char* FileName = "leaderboard.jsonl";

    // The score leaderboard's id, from the settings file.
    static std::string ScoreLeaderboardId();
    static void SubmitScore(int64_t score);
    static void SubmitScore(const std::string& leaderboardId, int64_t score);
    // Full path of the file (tests, tools).
    static std::string Path();
};
