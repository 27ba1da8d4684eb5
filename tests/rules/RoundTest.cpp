// The round value on its own: its timings, its reports, its log in both forms, and replays that give
// the same result from the log alone, refusing logs that are not a round's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Round.h"
#include "rules/RoundLog.h"
#include "rules/RoundReplay.h"

namespace {

// Row 3 as "aabefa" on a board without pairs: one place right makes "aaabef".
constexpr const char* RowReady =
    "cdcdcd"
    "dcdcdc"
    "cdcdcd"
    "aabefa"
    "cdcdcd"
    "dcdcdc"
    "cdcdcd";

// Hands the round the commands of a script, by step.
class Script : public Round::ICommandSource {
public:
    explicit Script(const Round& round) : _round(round) {}
    std::vector<Round::LoggedCommand> commands;
    bool Next(RoundCommand& out) override {
        for (const Round::LoggedCommand& c : commands)
            if (c.step == _round.Steps()) {
                out = c.command;
                return true;
            }
        return false;
    }

private:
    const Round& _round;
};

// A player of sorts: grabs a cell, drags it a few frames, lets go at some offset; all from a seed.
class Wanderer : public Round::ICommandSource {
public:
    explicit Wanderer(uint32_t seed) : _state(seed * 2654435761u + 1u) {}
    bool Next(RoundCommand& out) override {
        const uint32_t r = Draw();
        if (!_held) {
            if (r % 4 != 0) return false;
            _held = true;
            _moves = static_cast<int>(Draw() % 6);
            _axis = Draw() % 2 == 0 ? Slide::Axis::X : Slide::Axis::Y;
            out = RoundCommand::Grab(static_cast<int32_t>(Draw() % 6), static_cast<int32_t>(Draw() % 7));
            return true;
        }
        _offset = static_cast<int32_t>(Draw() % 700) - 350;
        if (_moves-- > 0) {
            out = RoundCommand::Move(_axis, _offset);
            return true;
        }
        _held = false;
        out = RoundCommand::Release(_axis, _offset);
        return true;
    }

private:
    uint32_t Draw() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return _state;
    }
    uint32_t _state;
    bool _held = false;
    int _moves = 0;
    Slide::Axis _axis = Slide::Axis::X;
    int32_t _offset = 0;
};

// Bytes after the binary form's "LBRL".
std::string Lbrl(std::initializer_list<int> bytes) {
    std::string s = "LBRL";
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

RoundOutcome PlayToTheEnd(Round& round, Round::ICommandSource& source) {
    round.Begin();
    while (!round.IsOver() && round.Steps() < Round::MaxSteps) round.Step(&source);
    return RoundOutcome{round.Seed(), round.Score(), round.BestCombo(), round.Bombs(), round.Steps()};
}

// What the round reported, as letters: T time, S score, C combo, F finish, X time scale, R refill.
class Reports : public Round::IListener {
public:
    std::string kinds;
    std::vector<int32_t> scoredCells;
    void OnUpdateTime(float, float) override { kinds += 'T'; }
    void OnChangeTimeScale(float) override { kinds += 'X'; }
    void OnUpdateScore(int32_t, int32_t, int32_t cell) override {
        kinds += 'S';
        scoredCells.push_back(cell);
    }
    void OnUpdateCombo(int32_t) override { kinds += 'C'; }
    void OnFinishCombo(int32_t, int32_t, float) override { kinds += 'F'; }
    void OnRefill(const Board::Sources&, Board::Mask) override { kinds += 'R'; }
};

TEST(Round, TheSameSeedDealsTheSameBoardWithNoGroupAndTheFirstRoundKeepsTheRunsSeed) {
    EXPECT_EQ(Round(2024).Cells(), Round(2024).Cells());
    EXPECT_NE(Round(2024).Cells(), Round(2025).Cells());
    EXPECT_EQ(Round(77).Cells().CountMatched(), 0);
    EXPECT_EQ(RoundRandom::RoundSeed(77, 1), 77u);
    EXPECT_NE(RoundRandom::RoundSeed(77, 2), RoundRandom::RoundSeed(77, 3));
}

TEST(Round, ASlideThatMatchesScoresInCellOrderThenBreaksAndRefillsOnTheRoundsOwnClock) {
    Round round(5);
    round.SetBoard(*Board::FromText(RowReady));
    Reports reports;
    round.SetListener(&reports);
    Script script(round);
    // Grabbed on (0, 3), let go 1.05 units to the right: one place.
    script.commands = {{0, RoundCommand::Grab(0, 3)}, {3, RoundCommand::Release(Slide::Axis::X, 105)}};
    round.Begin();
    for (int i = 0; i < 4; ++i) round.Step(&script);
    EXPECT_EQ(reports.kinds, "TTTTSSSC");
    EXPECT_EQ(reports.scoredCells, (std::vector<int32_t>{18, 19, 20}));
    EXPECT_EQ(round.Score(), 30);
    EXPECT_EQ(round.GetState(), Round::State::Break);
    // Glide 0.2 s, flash 0.4 s, then 0.2 s before the pieces go, each counted in whole steps: the refill
    // comes 51 steps after the release, with no clock step in between.
    int steps = 0;
    while (reports.kinds.find('R') == std::string::npos && steps < 600) {
        round.Step(&script);
        ++steps;
    }
    EXPECT_EQ(steps, 51);
    EXPECT_EQ(reports.kinds.substr(0, 8), "TTTTSSSC");
    EXPECT_EQ(reports.kinds.find('T', 8), std::string::npos) << "the chain costs no play time";
}

TEST(Round, ASlideThatMatchesNothingSpringsBackWhileTheClockRuns) {
    Round round(5);
    round.SetBoard(*Board::FromText(RowReady));
    Script script(round);
    script.commands = {{0, RoundCommand::Grab(0, 3)}, {1, RoundCommand::Release(Slide::Axis::X, -105)}};
    round.Begin();
    round.Step(&script);
    round.Step(&script);
    EXPECT_EQ(round.GetState(), Round::State::Back);
    EXPECT_EQ(round.Cells().ToText(), Board::FromText(RowReady)->ToText()) << "the line is back in place";
    int steps = 0;
    while (round.GetState() == Round::State::Back && steps < 600) {
        round.Step(&script);
        ++steps;
    }
    EXPECT_EQ(steps, 13);
    EXPECT_FLOAT_EQ(round.Time(), PuzzleConst::PlayTime - 15.0f * Round::StepSeconds);
}

TEST(Round, ALogReplaysToTheSameResultInBothFormsAndTheBinaryFormIsSmall) {
    for (uint32_t seed : {1u, 9u, 123456u}) {
        Round live(seed);
        Wanderer player(seed);
        const RoundOutcome played = PlayToTheEnd(live, player);
        ASSERT_TRUE(live.IsOver()) << seed;
        const RoundLog log = RoundLog::Of(live);
        ASSERT_GT(log.commands.size(), 100u);

        std::string error;
        const std::optional<RoundLog> binary = RoundLog::FromBinary(log.ToBinary(), &error);
        ASSERT_TRUE(binary) << error;
        EXPECT_EQ(*binary, log);
        const std::optional<RoundLog> text = RoundLog::FromText(log.ToText(), &error);
        ASSERT_TRUE(text) << error;
        EXPECT_EQ(*text, log);
        EXPECT_LT(log.ToBinary().size(), log.commands.size() * 5);

        const std::optional<RoundOutcome> replayed = RoundReplay::Replay(*binary, &error);
        ASSERT_TRUE(replayed) << error;
        EXPECT_EQ(*replayed, played) << seed;
        EXPECT_GT(played.score, 0);
    }
}

TEST(RoundLog, HostileLogsAreRefusedWithAReason) {
    Round live(42);
    Wanderer player(42);
    PlayToTheEnd(live, player);
    const RoundLog good = RoundLog::Of(live);
    const std::string bytes = good.ToBinary();

    RoundLog otherRules = good;
    otherRules.rules = Round::RulesVersion + 1;
    RoundLog late = good;
    late.commands.push_back({live.Steps() + 5, RoundCommand::Grab(0, 0)});
    RoundLog busy = good;
    // A release and then a command in the very next step, when the board is springing back or breaking.
    for (size_t i = 0; i + 1 < busy.commands.size(); ++i)
        if (busy.commands[i].command.kind == RoundCommand::Kind::Release) {
            busy.commands.insert(busy.commands.begin() + static_cast<long>(i) + 1,
                                 {busy.commands[i].step + 1, RoundCommand::Grab(1, 1)});
            break;
        }
    std::string noise(10u << 20, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);

    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a round log"},
        {"truncated header", bytes.substr(0, 5), "cut short"},
        {"truncated in the last command", bytes.substr(0, bytes.size() - 1), "cut short"},
        {"half its commands gone", bytes.substr(0, bytes.size() / 2), "more than it can hold"},
        {"trailing bytes", bytes + "x", "after its last command"},
        {"another format", Lbrl({2, 1, 1, 0}), "format 2"},
        {"a count it cannot hold", Lbrl({1, 1, 1, 0xff, 0xff, 3}), "more than it can hold"},
        {"a step past the longest round", Lbrl({1, 1, 1, 1, 0xff, 0xff, 0x7f, 1, 0}),
         "past the longest round"},
        {"a grab off the board", Lbrl({1, 1, 1, 1, 0, 1, 42}), "off the board"},
        {"a command of no kind", Lbrl({1, 1, 1, 1, 0, 0, 0}), "no known kind"},
        {"an axis of no kind", Lbrl({1, 1, 1, 1, 0, 0x0e, 0}), "no known kind"},
        {"a grab with an axis", Lbrl({1, 1, 1, 1, 0, 0x05, 0}), "no known kind"},
        {"an offset out of range", Lbrl({1, 1, 1, 1, 0, 6, 0xff, 0xff, 0xff, 0xff, 0x7f}), "out of range"},
        {"a varint that never ends",
         Lbrl({1, 1, 1, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}), "cut short"},
        {"a line before the one ahead of it",
         "loopburst-round-log 1\nrules 1\nseed 3\n20 grab 1 1\n10 release X 0\n", "does not come after"},
        {"text: a cell off the board", "loopburst-round-log 1\nrules 1\nseed 3\n20 grab 6 1\n", "expected"},
        {"text: no header", "20 grab 1 1\n", "not a round log"},
        {"10 MB of noise", noise, "larger than"},
        {"noise under the size limit", noise.substr(0, 1u << 20), "not a round log"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(RoundLog::FromBytes(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }

    const struct {
        const char* name;
        RoundLog log;
        const char* reason;
    } replays[] = {
        {"another rules version", otherRules, "rules version"},
        {"a command after the round ended", late, "after the round ended"},
        {"a command where the board took none", busy, "took none"},
    };
    for (const auto& c : replays) {
        std::string error;
        EXPECT_FALSE(RoundReplay::Replay(c.log, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(RoundLog, ARoundThatNeverEndsIsCutAtTheLongestRound) {
    // No command at all: the clock runs out on its own, well inside the bound.
    RoundLog idle;
    idle.seed = 3;
    const std::optional<RoundOutcome> outcome = RoundReplay::Replay(idle);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->score, 0);
    EXPECT_EQ(outcome->steps, 1801) << "30 s of steps, summed in single precision";
    EXPECT_EQ(RoundReplay::ToJson(*outcome),
              "{\"seed\":3,\"score\":0,\"bestCombo\":0,\"bombs\":0,\"steps\":1801}");
}

}  // namespace
