#include "game/RecordBook.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"

namespace {
constexpr int32_t FormatVersion = 1;
// The last second of the year 9999: later dates are not ours.
constexpr int64_t MaxDate = 253402300799;

std::function<int64_t()>& Clock() {
    static std::function<int64_t()> clock;
    return clock;
}

// A whole number of the JSON value in lo..hi, or false.
template <typename T>
bool ReadInt(const nlohmann::json& j, const char* key, T lo, T hi, T& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (hi < 0 || v > static_cast<uint64_t>(hi)) return false;
        if (static_cast<T>(v) < lo) return false;
        out = static_cast<T>(v);
        return true;
    }
    const auto v = it->get<int64_t>();
    if (v < static_cast<int64_t>(lo) || v > static_cast<int64_t>(hi)) return false;
    out = static_cast<T>(v);
    return true;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}
}  // namespace

RecordBook& RecordBook::Instance() {
    static RecordBook instance;
    if (!instance._loaded) instance.Load();
    return instance;
}

bool RecordBook::SaveBestLog(std::string_view log) {
    if (log.empty() || log.size() > MaxBestLogSize || Application::persistentDataPath().empty()) return false;
    return Files::WriteAtomic(Application::persistentDataPath() + BestLogName, log);
}

bool RecordBook::HasBestLog() { return !LoadBestLog().empty(); }

std::string RecordBook::LoadBestLog() {
    if (Application::persistentDataPath().empty()) return "";
    std::string log;
    if (Files::ReadAll(Application::persistentDataPath() + BestLogName, MaxBestLogSize, log) !=
        Files::ReadResult::Ok)
        return "";
    return log;
}

std::string RecordBook::Path() { return Application::persistentDataPath() + FileName; }

void RecordBook::SetClock(std::function<int64_t()> clock) { Clock() = std::move(clock); }

int64_t RecordBook::Now() {
    if (Clock()) return Clock()();
    return static_cast<int64_t>(std::time(nullptr));
}

std::string RecordBook::FormatDate(int64_t date) {
    const std::time_t t = static_cast<std::time_t>(std::clamp<int64_t>(date, 0, MaxDate));
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    char text[16];
    if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) return "";
    return text;
}

void RecordBook::Clear() {
    _best.fill(RoundRecord{});
    _count = 0;
    _played = 0;
    _total = 0;
}

void RecordBook::Reset() {
    _loaded = true;
    Clear();
}

void RecordBook::Keep(const RoundRecord& round) {
    // Below every kept round of the same score: the earlier round keeps its place.
    int at = 0;
    while (at < _count && _best[static_cast<std::size_t>(at)].score >= round.score) ++at;
    if (at >= MaxBest) return;
    const int last = std::min(_count, MaxBest - 1);
    for (int i = last; i > at; --i)
        _best[static_cast<std::size_t>(i)] = _best[static_cast<std::size_t>(i - 1)];
    _best[static_cast<std::size_t>(at)] = round;
    _count = std::min(_count + 1, MaxBest);
}

void RecordBook::Record(const RoundRecord& round) {
    RoundRecord r = round;
    r.score = std::max(r.score, 0);
    r.bestCombo = std::max(r.bestCombo, 0);
    r.bombs = std::max(r.bombs, 0);
    r.date = std::clamp<int64_t>(r.date, 0, MaxDate);
    if (_played < std::numeric_limits<int64_t>::max()) ++_played;
    _total = SaturatingAdd(_total, r.score);
    Keep(r);
}

bool RecordBook::AddRound(const RoundRecord& round) {
    Record(round);
    // Replaced whole: a crash or a full disk keeps the previous book.
    std::string why;
    const bool written = Files::WriteAtomic(Path(), ToJson(), &why);
    if (!written)
        Log::Warning("the round was not added to the records (" + why + "); the previous file is kept");
    if (Trace::enabled())
        Trace::Write("records", {{"score", round.score},
                                 {"bestCombo", round.bestCombo},
                                 {"bombs", round.bombs},
                                 {"played", _played},
                                 {"kept", _count},
                                 {"written", written}});
    return written;
}

std::string RecordBook::ToJson() const {
    nlohmann::ordered_json best = nlohmann::ordered_json::array();
    for (int i = 0; i < _count; ++i) {
        const RoundRecord& r = _best[static_cast<std::size_t>(i)];
        best.push_back({{"score", r.score}, {"date", r.date}, {"combo", r.bestCombo}, {"bombs", r.bombs}});
    }
    const nlohmann::ordered_json j{
        {"version", FormatVersion}, {"played", _played}, {"total", _total}, {"best", std::move(best)}};
    return j.dump() + '\n';
}

bool RecordBook::FromJson(std::string_view text) {
    Clear();
    if (text.size() > MaxFileSize) return false;
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    int32_t version = 0;
    int64_t played = 0, total = 0;
    constexpr int64_t Max64 = std::numeric_limits<int64_t>::max();
    constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();
    if (!ReadInt<int32_t>(j, "version", 1, Max32, version) ||
        !ReadInt<int64_t>(j, "played", 0, Max64, played) || !ReadInt<int64_t>(j, "total", 0, Max64, total))
        return false;
    const auto best = j.find("best");
    if (best == j.end() || !best->is_array()) return false;
    for (const auto& e : *best) {
        if (!e.is_object()) continue;
        RoundRecord r;
        if (!ReadInt<int32_t>(e, "score", 0, Max32, r.score) ||
            !ReadInt<int64_t>(e, "date", 0, MaxDate, r.date) ||
            !ReadInt<int32_t>(e, "combo", 0, Max32, r.bestCombo) ||
            !ReadInt<int32_t>(e, "bombs", 0, Max32, r.bombs))
            continue;  // one bad round is dropped, the rest stay
        Keep(r);
    }
    // The counters never claim fewer rounds or points than the rounds kept.
    int64_t kept = 0;
    for (int i = 0; i < _count; ++i) kept = SaturatingAdd(kept, _best[static_cast<std::size_t>(i)].score);
    _played = std::max<int64_t>(played, _count);
    _total = std::max(total, kept);
    return true;
}

void RecordBook::Load() {
    _loaded = true;
    Clear();
    std::string text;
    if (Files::ReadAll(Path(), MaxFileSize, text) != Files::ReadResult::Ok) return;
    FromJson(text);
}
