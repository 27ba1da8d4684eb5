#pragma once
// Where each round of a run deals from, and where a finished round's log goes. A round's seed comes
// from the run's seed (or --round-seed) and the round's number, so a round's boards never depend on
// what the menus or earlier rounds drew. With --replay every round plays the given log back; with
// --round-log each finished round's log is written out, the last one winning.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "rules/Round.h"
#include "rules/RoundLog.h"

class RoundDealer {
public:
    RoundDealer() = delete;

    // The next round's seed; counts the round.
    static uint32_t NextSeed();
    static int32_t RoundsDealt();

    // A log to play back in every round of this run (--replay).
    static void SetReplay(std::optional<RoundLog> log);
    static const RoundLog* Replay();

    // What the game scene counted for a round it closed.
    struct Result {
        int32_t score = 0;
        int32_t bestCombo = 0;
        int32_t bombs = 0;
    };
    // A round reached its result: its log is kept, and written to --round-log when given. False, with a
    // reason, when the file could not be written.
    static bool Finished(const Round& round, const Result& result, std::string* why = nullptr);
    // Told of every finished round with its log and the game's result (tests that replay them).
    static void SetObserver(std::function<void(const RoundLog&, const Result&)> observer);
    // The log of the last round that reached its result.
    static const RoundLog* LastLog();

    static void Reset();
};
