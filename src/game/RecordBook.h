#pragma once
// The local records: the ten best rounds that scored (score, date, best combo, bombs), the number of rounds
// played and their total score, kept in "records.json" of the data folder. The file is small and bounded
// whatever happens (ten rounds, two counters and what a newer version of the format added), replaced whole
// after each round, and read as outside input.
//
// Nothing in it is lost:
//  - a file that cannot be used whole (unreadable, not a file, a link to nothing, too large, not the
//    record's JSON, values of the wrong kind or out of range, a newer version of the format) is moved
//    aside as "records.json.rejected-N" with a warning and a "records_rejected" trace line, and the book
//    keeps what of it could be used (a bad round alone is dropped); when it cannot be moved it is left as
//    it is, with a warning, and never written over;
//  - keys it does not know are kept as they were;
//  - games sharing the data folder take turns under its lock, and each write adds this game's rounds to
//    what the file holds by then, so the counters add up, the best never falls and the ten best are
//    those of all of them;
//  - a round that could not be written is added again with the next write.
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
    // What unknown keys may take of it, all together; a file with more is moved aside (nothing lost).
    static constexpr std::size_t MaxUnknownSize = 2048;
    static constexpr std::size_t MaxRejectedKept = 5;

    static RecordBook& Instance();

    // Counts a finished round, adds its score to the total, keeps it when it is among the ten best (a tie
    // goes below the rounds already kept) and writes it to the file with any rounds still waiting, merged
    // with what the file holds now. Returns whether the file was written.
    bool AddRound(const RoundRecord& round);
    // The same in memory only: nothing is written.
    void Record(const RoundRecord& round);
    // A best score saved without its round reaching the records (the game ended between the two writes):
    // counted as a round of that score on `date`, written at once. Nothing when the book's best is as
    // high. Returns whether it was added.
    bool FoldBest(int32_t score, int64_t date);

    int Count() const { return _book.count; }
    const RoundRecord& Best(int i) const { return _book.best[static_cast<std::size_t>(i)]; }
    int64_t RoundsPlayed() const { return _book.played; }
    int64_t TotalScore() const { return _book.total; }
    // Rounds of this run not yet in the file.
    int64_t RoundsWaiting() const { return _waiting.played; }

    // The file's text, and reading it back: FromJson replaces the book and returns true when `text` is a
    // record book (bad rounds dropped), or empties it and returns false.
    std::string ToJson() const;
    bool FromJson(std::string_view text);

    // The round log of the best round, kept beside the records when a round sets a new best, so that it
    // can be watched again without a network. A log over MaxBestLogSize is not kept.
    static constexpr const char* BestLogName = "best-round.log";
    static constexpr std::size_t MaxBestLogSize = 256 * 1024;
    static bool SaveBestLog(std::string_view log);
    static bool HasBestLog();
    static std::string LoadBestLog();  // "" when there is none

    // Reads the file again (start-up, tests); rounds still waiting stay.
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
    // Some rounds: the ten best (with the keys of each that this version does not know, as JSON text), how
    // many were played and their total, and the unknown keys of the whole file.
    struct Rounds {
        std::array<RoundRecord, MaxBest> best{};
        std::array<std::string, MaxBest> unknown{};
        int count = 0;
        int64_t played = 0;
        int64_t total = 0;
        std::string unknownTop;

        void Keep(const RoundRecord& round, const std::string& unknownKeys = std::string());
        void Add(const RoundRecord& round);
        // Adds `other`'s counters and keeps its best below ties of these.
        void Merge(const Rounds& other);
    };
    enum class Verdict { Whole, Partly, Rejected };
    static Verdict Parse(std::string_view text, Rounds& out, std::string& why);
    static std::string Write(const Rounds& rounds);
    enum class FileState { Missing, Read, MovedAside, Unusable };
    // Under the lock: what the file holds, a file that cannot be used whole moved aside.
    FileState ReadFile(Rounds& out);
    // Under the lock: the waiting rounds added to the file.
    bool Commit(std::string& why);

    bool _loaded = false;
    Rounds _book;     // what is shown: the file as last read or written, with this run's rounds since
    Rounds _file;     // the file as last read or written
    Rounds _waiting;  // this run's rounds not yet in the file
};
