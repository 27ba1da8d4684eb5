#pragma once
// A round's log: what it takes to play a round again anywhere. A header (the log's format version, the
// rules version, the round's seed) and the commands with the steps they came in.
//
// The binary form is small: "LBRL", then varints (format, rules, seed, command count) and per command
// the steps since the one before, a byte of kind and axis, and a grab's cell or a move's offset as a
// zigzag varint from the offset before it. The text form says the same for people and tests:
//
//   loopburst-round-log 1
//   rules 1
//   seed 12345
//   120 grab 2 3
//   121 move X 15
//   130 release X 110
//
// Both readers take any bytes and never trust them: sizes, steps, cells, axes and offsets are checked
// against the bounds of a round, and anything else is refused with a reason.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Round.h"

struct RoundLog {
    static constexpr uint32_t FormatVersion = 1;
    // Far beyond what a round can take, well within what a reader can hold.
    static constexpr size_t MaxBytes = 4u << 20;
    static constexpr int32_t MaxOffset = 2000000000;

    uint32_t format = FormatVersion;
    uint32_t rules = Round::RulesVersion;
    uint32_t seed = 1;
    std::vector<Round::LoggedCommand> commands;

    // The log of a round played so far.
    static RoundLog Of(const Round& round);

    std::string ToBinary() const;
    std::string ToText() const;
    static std::optional<RoundLog> FromBinary(std::string_view bytes, std::string* error = nullptr);
    static std::optional<RoundLog> FromText(std::string_view text, std::string* error = nullptr);
    // Either form, told apart by how it starts.
    static std::optional<RoundLog> FromBytes(std::string_view bytes, std::string* error = nullptr);

    bool operator==(const RoundLog&) const = default;
};
