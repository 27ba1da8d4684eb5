#include "rules/RoundLog.h"

#include <charconv>

namespace {
constexpr std::string_view Magic = "LBRL";
constexpr std::string_view TextMagic = "loopburst-round-log";

bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

class Reader {
public:
    explicit Reader(std::string_view bytes) : _bytes(bytes) {}
    bool Varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (_at >= _bytes.size()) return false;
            const uint8_t b = static_cast<uint8_t>(_bytes[_at++]);
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return shift < 63 || b <= 1;
        }
        return false;
    }
    bool Byte(uint8_t& b) {
        if (_at >= _bytes.size()) return false;
        b = static_cast<uint8_t>(_bytes[_at++]);
        return true;
    }
    bool AtEnd() const { return _at == _bytes.size(); }
    size_t Left() const { return _bytes.size() - _at; }

private:
    std::string_view _bytes;
    size_t _at = 0;
};

const char* AxisName(Slide::Axis axis) {
    switch (axis) {
        case Slide::Axis::X:
            return "X";
        case Slide::Axis::Y:
            return "Y";
        default:
            return "-";
    }
}

// Checks one command against the board and the log so far.
bool Check(const Round::LoggedCommand& c, int32_t previousStep, bool first, std::string* error) {
    if (c.step < 0 || c.step >= Round::MaxSteps)
        return Fail(error, "step " + std::to_string(c.step) + " is past the longest round (" +
                               std::to_string(Round::MaxSteps) + " steps)");
    if (!first && c.step <= previousStep)
        return Fail(error, "step " + std::to_string(c.step) + " does not come after step " +
                               std::to_string(previousStep));
    const RoundCommand& k = c.command;
    if (k.kind == RoundCommand::Kind::Grab) {
        if (k.x < 0 || k.x >= Board::Width || k.y < 0 || k.y >= Board::Height)
            return Fail(error, "grab of cell (" + std::to_string(k.x) + ", " + std::to_string(k.y) +
                                   ") at step " + std::to_string(c.step) + " is off the board");
        return true;
    }
    if (k.offset < -RoundLog::MaxOffset || k.offset > RoundLog::MaxOffset)
        return Fail(error, "offset at step " + std::to_string(c.step) + " is out of range");
    return true;
}

bool ParseInt(std::string_view s, int64_t& v) {
    if (s.empty() || s.size() > 12) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size() && words.size() < 8) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}
}  // namespace

RoundLog RoundLog::Of(const Round& round) {
    RoundLog log;
    log.seed = round.Seed();
    log.commands = round.Log();
    return log;
}

std::string RoundLog::ToBinary() const {
    std::string out(Magic);
    PutVarint(out, format);
    PutVarint(out, rules);
    PutVarint(out, seed);
    PutVarint(out, commands.size());
    int32_t step = 0;
    int32_t offset = 0;
    for (const Round::LoggedCommand& c : commands) {
        PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(c.step) - step));
        step = c.step;
        const RoundCommand& k = c.command;
        out += static_cast<char>(static_cast<uint8_t>(k.kind) | (static_cast<uint8_t>(k.axis) << 2));
        if (k.kind == RoundCommand::Kind::Grab) {
            out += static_cast<char>(k.x + k.y * Board::Width);
            offset = 0;  // a new drag starts from where it was grabbed
        } else {
            PutVarint(out, ZigZag(static_cast<int64_t>(k.offset) - offset));
            offset = k.offset;
        }
    }
    return out;
}

std::optional<RoundLog> RoundLog::FromBinary(std::string_view bytes, std::string* error) {
    if (bytes.size() > MaxBytes) {
        Fail(error, "the log is larger than " + std::to_string(MaxBytes) + " bytes");
        return std::nullopt;
    }
    if (bytes.substr(0, Magic.size()) != Magic) {
        Fail(error, "not a round log");
        return std::nullopt;
    }
    Reader r(bytes.substr(Magic.size()));
    RoundLog log;
    uint64_t format = 0, rules = 0, seed = 0, count = 0;
    if (!r.Varint(format) || !r.Varint(rules) || !r.Varint(seed) || !r.Varint(count)) {
        Fail(error, "the log's header is cut short");
        return std::nullopt;
    }
    if (format != FormatVersion) {
        Fail(error, "log format " + std::to_string(format) + " is not one this build reads (" +
                        std::to_string(FormatVersion) + ")");
        return std::nullopt;
    }
    if (rules > UINT32_MAX || seed > UINT32_MAX) {
        Fail(error, "the log's header is out of range");
        return std::nullopt;
    }
    // Every command takes at least two bytes, and a round takes at most one a step.
    if (count > static_cast<uint64_t>(Round::MaxSteps) || count > r.Left() / 2) {
        Fail(error, "the log claims " + std::to_string(count) + " commands, more than it can hold");
        return std::nullopt;
    }
    log.format = static_cast<uint32_t>(format);
    log.rules = static_cast<uint32_t>(rules);
    log.seed = static_cast<uint32_t>(seed);
    log.commands.reserve(static_cast<size_t>(count));
    int64_t step = 0;
    int64_t offset = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t delta = 0;
        uint8_t head = 0;
        if (!r.Varint(delta) || !r.Byte(head)) {
            Fail(error, "the log is cut short at command " + std::to_string(i));
            return std::nullopt;
        }
        if (delta > static_cast<uint64_t>(Round::MaxSteps)) {
            Fail(error, "command " + std::to_string(i) + " is past the longest round");
            return std::nullopt;
        }
        step += static_cast<int64_t>(delta);
        const uint8_t kind = head & 3, axis = head >> 2;
        // A grab has no axis; anything else would not come back the same through the text form.
        if (kind == 0 || axis > 2 || (kind == static_cast<uint8_t>(RoundCommand::Kind::Grab) && axis != 0)) {
            Fail(error, "command " + std::to_string(i) + " is of no known kind");
            return std::nullopt;
        }
        Round::LoggedCommand c;
        c.step = static_cast<int32_t>(step < Round::MaxSteps ? step : Round::MaxSteps);
        c.command.kind = static_cast<RoundCommand::Kind>(kind);
        c.command.axis = static_cast<Slide::Axis>(axis);
        if (c.command.kind == RoundCommand::Kind::Grab) {
            uint8_t cell = 0;
            if (!r.Byte(cell)) {
                Fail(error, "the log is cut short at command " + std::to_string(i));
                return std::nullopt;
            }
            c.command.x = static_cast<int8_t>(cell % Board::Width);
            c.command.y = static_cast<int8_t>(cell / Board::Width);
            if (cell >= Board::Size) c.command.y = Board::Height;  // off the board: refused below
            offset = 0;
        } else {
            uint64_t z = 0;
            if (!r.Varint(z)) {
                Fail(error, "the log is cut short at command " + std::to_string(i));
                return std::nullopt;
            }
            const int64_t d = UnZigZag(z);
            if (d < -2ll * MaxOffset || d > 2ll * MaxOffset) {
                Fail(error, "offset of command " + std::to_string(i) + " is out of range");
                return std::nullopt;
            }
            offset += d;
            if (offset < -MaxOffset || offset > MaxOffset) {
                Fail(error, "offset of command " + std::to_string(i) + " is out of range");
                return std::nullopt;
            }
            c.command.offset = static_cast<int32_t>(offset);
        }
        const int32_t previous = log.commands.empty() ? 0 : log.commands.back().step;
        if (!Check(c, previous, log.commands.empty(), error)) return std::nullopt;
        log.commands.push_back(c);
    }
    if (!r.AtEnd()) {
        Fail(error, "the log has bytes after its last command");
        return std::nullopt;
    }
    return log;
}

std::string RoundLog::ToText() const {
    std::string out(TextMagic);
    out += ' ' + std::to_string(format) + "\nrules " + std::to_string(rules) + "\nseed " +
           std::to_string(seed) + "\n";
    for (const Round::LoggedCommand& c : commands) {
        const RoundCommand& k = c.command;
        out += std::to_string(c.step);
        switch (k.kind) {
            case RoundCommand::Kind::Grab:
                out += " grab " + std::to_string(k.x) + ' ' + std::to_string(k.y);
                break;
            case RoundCommand::Kind::Move:
                out += std::string(" move ") + AxisName(k.axis) + ' ' + std::to_string(k.offset);
                break;
            case RoundCommand::Kind::Release:
                out += std::string(" release ") + AxisName(k.axis) + ' ' + std::to_string(k.offset);
                break;
        }
        out += '\n';
    }
    return out;
}

std::optional<RoundLog> RoundLog::FromText(std::string_view text, std::string* error) {
    if (text.size() > MaxBytes) {
        Fail(error, "the log is larger than " + std::to_string(MaxBytes) + " bytes");
        return std::nullopt;
    }
    RoundLog log;
    int lineNumber = 0;
    int headers = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        int64_t a = 0, b = 0;
        if (headers < 3) {
            const std::string_view want = headers == 0 ? TextMagic : (headers == 1 ? "rules" : "seed");
            if (w.size() != 2 || w[0] != want || !ParseInt(w[1], a) || a < 0 || a > UINT32_MAX) {
                Fail(error,
                     where + (headers == 0 ? "not a round log" : "expected '" + std::string(want) + " N'"));
                return std::nullopt;
            }
            if (headers == 0 && a != FormatVersion) {
                Fail(error, where + "log format " + std::to_string(a) + " is not one this build reads");
                return std::nullopt;
            }
            (headers == 0 ? log.format : (headers == 1 ? log.rules : log.seed)) = static_cast<uint32_t>(a);
            ++headers;
            continue;
        }
        if (log.commands.size() >= static_cast<size_t>(Round::MaxSteps)) {
            Fail(error, where + "more commands than a round can take");
            return std::nullopt;
        }
        int64_t step = 0;
        Round::LoggedCommand c;
        bool ok = w.size() >= 2 && ParseInt(w[0], step) && step >= 0 && step < Round::MaxSteps;
        if (ok && w[1] == "grab") {
            ok = w.size() == 4 && ParseInt(w[2], a) && ParseInt(w[3], b) && a >= 0 && a < Board::Width &&
                 b >= 0 && b < Board::Height;
            if (ok) c.command = RoundCommand::Grab(static_cast<int32_t>(a), static_cast<int32_t>(b));
        } else if (ok && (w[1] == "move" || w[1] == "release")) {
            Slide::Axis axis = Slide::Axis::None;
            ok = w.size() == 4 && (w[2] == "X" || w[2] == "Y" || w[2] == "-") && ParseInt(w[3], a) &&
                 a >= -MaxOffset && a <= MaxOffset;
            if (ok) {
                axis = w[2] == "X" ? Slide::Axis::X : (w[2] == "Y" ? Slide::Axis::Y : Slide::Axis::None);
                c.command = w[1] == "move" ? RoundCommand::Move(axis, static_cast<int32_t>(a))
                                           : RoundCommand::Release(axis, static_cast<int32_t>(a));
            }
        } else {
            ok = false;
        }
        if (!ok) {
            Fail(error,
                 where + "expected 'STEP grab X Y', 'STEP move AXIS OFFSET' or 'STEP release AXIS OFFSET'");
            return std::nullopt;
        }
        c.step = static_cast<int32_t>(step);
        const int32_t previous = log.commands.empty() ? 0 : log.commands.back().step;
        std::string why;
        if (!Check(c, previous, log.commands.empty(), &why)) {
            Fail(error, where + why);
            return std::nullopt;
        }
        log.commands.push_back(c);
    }
    if (headers < 3) {
        Fail(error, headers == 0 ? "not a round log" : "the log's header is cut short");
        return std::nullopt;
    }
    return log;
}

std::optional<RoundLog> RoundLog::FromBytes(std::string_view bytes, std::string* error) {
    if (bytes.substr(0, TextMagic.size()) == TextMagic) return FromText(bytes, error);
    return FromBinary(bytes, error);
}
