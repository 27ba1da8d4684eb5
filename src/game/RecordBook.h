#pragma once
// The local records: the ten best rounds (score, date, best combo, bombs), the number of rounds played and
// their total score, kept in "records.json" of the data folder. The file is small and bounded whatever
// happens (ten rounds and two counters), replaced whole after each round, and read as outside input: a
// file that is too large, not the record's JSON, or holds values of the wrong kind or out of range leaves
// an empty book (a bad entry alone is dropped).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/RoundRecord.h"

class RecordBook {
public:
    static constexpr const char* FileName = "records.json";
    static constexpr int MaxBest = 10;
    // Far above what ten rounds and two counters take (about a kilobyte at the largest values).
    static constexpr std::size_t MaxFileSize = 4096;

    static RecordBook& Instance();

    // Counts a finished round, adds its score to the total, keeps it when it is among the ten best (a tie
    // goes below the rounds already kept) and replaces the file. Returns whether the file was written.
    bool AddRound(const RoundRecord& round);
    // The same in memory only: nothing is written.
    void Record(const RoundRecord& round);

    int Count() const { return _count; }
    const RoundRecord& Best(int i) const { return _best[static_cast<std::size_t>(i)]; }
    int64_t RoundsPlayed() const { return _played; }
    int64_t TotalScore() const { return _total; }

    // The file's text, and reading it back: FromJson replaces the book and returns true when `text` is a
    // record book, or empties it and returns false.
    std::string ToJson() const;
    bool FromJson(std::string_view text);

    // The round log of the best round, kept beside the records when a round sets a new best, so that it
    // can be watched again without a network. A log over MaxBestLogSize is not kept.
    static constexpr const char* BestLogName = "best-round.log";
    static constexpr std::size_t MaxBestLogSize = 256 * 1024;
    static bool SaveBestLog(std::string_view log);
    static bool HasBestLog();
    static std::string LoadBestLog();  // "" when there is none

    // Reads the file again (start-up, tests).
    void Load();
    // An empty book in memory, nothing read or written (tests).
    void Reset();
    static std::string Path();

    // The clock that dates a round (seconds since 1970); tests set their own, null restores the system's.
    static void SetClock(std::function<int64_t()> clock);
    static int64_t Now();
    // A date as the records view shows it: "YYYY-MM-DD" in local time.
    static std::string FormatDate(int64_t date);

private:
    void Clear();
    void Keep(const RoundRecord& round);

    bool _loaded = false;
    std::array<RoundRecord, MaxBest> _best{};
    int _count = 0;
    int64_t _played = 0;
    int64_t _total = 0;
};
