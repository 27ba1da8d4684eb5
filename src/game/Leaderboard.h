#pragma once
// The online score leaderboard. The desktop has no such service: a submission is only traced, and the
// player's rounds are kept by the local records (RecordBook) instead. Like the real service it answers
// nothing: the caller neither hears of a failure nor retries.
#include <cstdint>
#include <string>

class Leaderboard {
public:
    // The score leaderboard's id, from the settings file.
    static std::string ScoreLeaderboardId();
    static void SubmitScore(int64_t score);
    static void SubmitScore(const std::string& leaderboardId, int64_t score);
};
