#pragma once
// The online score leaderboard, on the desktop a local file: every submission is one JSON line
// ({"leaderboard": id, "score": n}) appended to "leaderboard.jsonl" in the data folder. Like the real
// service it answers nothing: a failed write is neither reported nor retried.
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
