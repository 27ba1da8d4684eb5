#include "game/RecordBook.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/DataLock.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"

namespace {
constexpr int32_t FormatVersion = 1;
// The last second of the year 9999: later dates are not ours.
constexpr int64_t MaxDate = 253402300799;

// A static inside a function is built on first use, so the clock can be set at any point of
// start-up. An empty function means the system clock.
std::function<int64_t()>& Clock() {
    static std::function<int64_t()> clock;
    return clock;
}

using Json = nlohmann::ordered_json;

// A whole number of the JSON value in lo..hi, or false.
template <typename T>
bool ReadInt(const Json& j, const char* key, T lo, T hi, T& out) {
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

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The members of `j` other than `known`, as the text of an object, or "" when there are none.
template <std::size_t N>
std::string UnknownKeys(const Json& j, const char* const (&known)[N]) {
    Json rest = Json::object();
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
            std::end(known))
            rest[it.key()] = it.value();
    return rest.empty() ? std::string() : Dump(rest);
}

// Adds the members of the object text `unknown` (if any) to `j`.
void AddUnknown(Json& j, const std::string& unknown) {
    if (unknown.empty()) return;
    const Json rest = Json::parse(unknown, nullptr, false);
    if (!rest.is_object()) return;
    for (auto it = rest.begin(); it != rest.end(); ++it) j[it.key()] = it.value();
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
    // A headless run may be told the day, as builds are for reproducible output (SOURCE_DATE_EPOCH,
    // seconds since 1970): pictures made of the records then show the same dates on every run. A played
    // window always dates its rounds by the real clock.
    if (Application::headless()) {
        if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
            char* end = nullptr;
            const long long seconds = std::strtoll(epoch, &end, 10);
            if (*end == '\0' && seconds >= 0 && seconds <= MaxDate) return seconds;
        }
    }
    return static_cast<int64_t>(std::time(nullptr));
}

std::string RecordBook::FormatDate(int64_t date) {
    // The clamp bounds the year, so the text fits the 16 bytes; a negative date is shown as second
    // 0.
    const std::time_t t = static_cast<std::time_t>(std::clamp<int64_t>(date, 0, MaxDate));
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    char text[16];
    if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) return "";
    return text;
}

void RecordBook::Rounds::Keep(const RoundRecord& round, const std::string& unknownKeys) {
    // A round of no points is counted, not listed: it is no record of anything.
    if (round.score <= 0) return;
    // Below every kept round of the same score: the earlier round keeps its place.
    int at = 0;
    while (at < count && best[static_cast<std::size_t>(at)].score >= round.score) ++at;
    if (at >= MaxBest) return;
    const int last = std::min(count, MaxBest - 1);
    for (int i = last; i > at; --i) {
        best[static_cast<std::size_t>(i)] = best[static_cast<std::size_t>(i - 1)];
        unknown[static_cast<std::size_t>(i)] = std::move(unknown[static_cast<std::size_t>(i - 1)]);
    }
    best[static_cast<std::size_t>(at)] = round;
    unknown[static_cast<std::size_t>(at)] = unknownKeys;
    count = std::min(count + 1, MaxBest);
}

void RecordBook::Rounds::Add(const RoundRecord& round) {
    RoundRecord r = round;
    r.score = std::max(r.score, 0);
    r.bestCombo = std::max(r.bestCombo, 0);
    r.bombs = std::max(r.bombs, 0);
    r.date = std::clamp<int64_t>(r.date, 0, MaxDate);
    if (played < std::numeric_limits<int64_t>::max()) ++played;
    total = SaturatingAdd(total, r.score);
    Keep(r);
}

void RecordBook::Rounds::Merge(const Rounds& other) {
    played = SaturatingAdd(played, other.played);
    total = SaturatingAdd(total, other.total);
    for (int i = 0; i < other.count; ++i)
        Keep(other.best[static_cast<std::size_t>(i)], other.unknown[static_cast<std::size_t>(i)]);
}

void RecordBook::Reset() {
    _loaded = true;
    _book = Rounds{};
    _file = Rounds{};
    _waiting = Rounds{};
}

void RecordBook::Record(const RoundRecord& round) { _book.Add(round); }

RecordBook::Verdict RecordBook::Parse(std::string_view text, Rounds& out, std::string& why) {
    out = Rounds{};
    if (text.size() > MaxFileSize) {
        why = "larger than " + std::to_string(MaxFileSize) + " bytes";
        return Verdict::Rejected;
    }
    const auto j = Json::parse(text, nullptr, false);
    if (!j.is_object()) {
        why = "not a records file";
        return Verdict::Rejected;
    }
    constexpr int64_t Max64 = std::numeric_limits<int64_t>::max();
    constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();
    int32_t version = 0;
    if (!ReadInt<int32_t>(j, "version", 1, Max32, version)) {
        why = "no version of the format";
        return Verdict::Rejected;
    }
    if (version > FormatVersion) {
        why = "written in version " + std::to_string(version) + " of the format, newer than this game's " +
              std::to_string(FormatVersion);
        return Verdict::Rejected;
    }
    int64_t played = 0, total = 0;
    if (!ReadInt<int64_t>(j, "played", 0, Max64, played) || !ReadInt<int64_t>(j, "total", 0, Max64, total)) {
        why = "a counter that is not a whole number 0.." + std::to_string(Max64);
        return Verdict::Rejected;
    }
    const auto best = j.find("best");
    if (best == j.end() || !best->is_array()) {
        why = "no list of the best rounds";
        return Verdict::Rejected;
    }
    static constexpr const char* KnownTop[] = {"version", "played", "total", "best"};
    static constexpr const char* KnownRound[] = {"score", "date", "combo", "bombs"};
    bool partly = false;
    std::size_t unknownSize = 0;
    for (const auto& e : *best) {
        RoundRecord r;
        if (!e.is_object() || !ReadInt<int32_t>(e, "score", 0, Max32, r.score) ||
            !ReadInt<int64_t>(e, "date", 0, MaxDate, r.date) ||
            !ReadInt<int32_t>(e, "combo", 0, Max32, r.bestCombo) ||
            !ReadInt<int32_t>(e, "bombs", 0, Max32, r.bombs)) {
            partly = true;  // one bad round is dropped, the rest stay
            why = "a round that cannot be read";
            continue;
        }
        const std::string unknown = UnknownKeys(e, KnownRound);
        unknownSize += unknown.size();
        out.Keep(r, unknown);
    }
    if (best->size() > static_cast<std::size_t>(out.count) && !partly) {
        partly = true;
        why = "more than " + std::to_string(MaxBest) + " rounds";
    }
    out.unknownTop = UnknownKeys(j, KnownTop);
    unknownSize += out.unknownTop.size();
    if (unknownSize > MaxUnknownSize) {
        partly = true;
        why = "more keys this version does not know than it keeps";
        out.unknownTop.clear();
        for (auto& u : out.unknown) u.clear();
    }
    // The counters never claim fewer rounds or points than the rounds kept.
    int64_t kept = 0;
    for (int i = 0; i < out.count; ++i)
        kept = SaturatingAdd(kept, out.best[static_cast<std::size_t>(i)].score);
    out.played = std::max<int64_t>(played, out.count);
    out.total = std::max(total, kept);
    return partly ? Verdict::Partly : Verdict::Whole;
}

std::string RecordBook::Write(const Rounds& rounds) {
    Json best = Json::array();
    for (int i = 0; i < rounds.count; ++i) {
        const RoundRecord& r = rounds.best[static_cast<std::size_t>(i)];
        Json e{{"score", r.score}, {"date", r.date}, {"combo", r.bestCombo}, {"bombs", r.bombs}};
        AddUnknown(e, rounds.unknown[static_cast<std::size_t>(i)]);
        best.push_back(std::move(e));
    }
    Json j{{"version", FormatVersion},
           {"played", rounds.played},
           {"total", rounds.total},
           {"best", std::move(best)}};
    AddUnknown(j, rounds.unknownTop);
    return Dump(j) + '\n';
}

std::string RecordBook::ToJson() const { return Write(_book); }

bool RecordBook::FromJson(std::string_view text) {
    std::string why;
    Rounds read;
    const bool book = Parse(text, read, why) != Verdict::Rejected;
    _file = book ? read : Rounds{};
    _waiting = Rounds{};
    _book = _file;
    return book;
}

RecordBook::FileState RecordBook::ReadFile(Rounds& out) {
    out = Rounds{};
    const std::string path = Path();
    std::string text, why;
    Verdict verdict = Verdict::Rejected;
    switch (Files::ReadAll(path, MaxFileSize, text, &why)) {
        case Files::ReadResult::Missing:
            if (!Files::Exists(path)) return FileState::Missing;
            why = "a link to nothing";  // something is there, and is moved aside like any unusable file
            break;
        case Files::ReadResult::Failed:
            break;
        case Files::ReadResult::Ok:
            verdict = Parse(text, out, why);
            if (verdict == Verdict::Whole) return FileState::Read;
            break;
    }
    // Kept, never written over: the rounds in it are the player's, and the file shows what went wrong.
    std::string moveWhy;
    const std::string aside = Files::MoveAside(path, MaxRejectedKept, &moveWhy);
    if (aside.empty())
        Log::Warning("the records file " + path + " was rejected (" + why + ") and cannot be moved aside (" +
                     moveWhy + "); it is left as it is and no round is written over it");
    else
        Log::Warning("the records file " + path + " was rejected (" + why + "); it is kept as " + aside +
                     (verdict == Verdict::Partly ? " and the rounds that could be read stay" : ""));
    if (Trace::enabled())
        Trace::Write("records_rejected",
                     {{"reason", why}, {"kept", aside.empty() ? path : aside}, {"moved", !aside.empty()}});
    if (aside.empty()) return FileState::Unusable;
    return verdict == Verdict::Partly ? FileState::Read : FileState::MovedAside;
}

void RecordBook::Load() {
    _loaded = true;
    if (Application::persistentDataPath().empty()) return;
    DataLock lock(Application::persistentDataPath());
    Rounds read;
    switch (ReadFile(read)) {
        case FileState::Missing:
            _file = Rounds{};
            break;
        case FileState::Read:
            _file = read;
            break;
        default:
            break;  // nothing of it could be used: what was known of the file stays
    }
    _book = _file;
    _book.Merge(_waiting);
}

bool RecordBook::Commit(std::string& why) {
    if (Application::persistentDataPath().empty()) {
        why = Application::persistentDataPathError();
        return false;
    }
    DataLock lock(Application::persistentDataPath());
    Rounds base;
    switch (ReadFile(base)) {
        case FileState::Read:
            _file = base;
            break;
        case FileState::Missing:     // gone since (moved aside when it was read): what it held stays
        case FileState::MovedAside:  // not a book: this run's own view of the file is the best there is
            base = _file;
            break;
        case FileState::Unusable:
            why = "the rejected records file " + Path() +
                  " could not be moved aside, so it is not written over";
            _book = _file;
            _book.Merge(_waiting);
            return false;
    }
    Rounds merged = base;
    merged.Merge(_waiting);
    // Replaced whole: a crash or a full disk keeps the previous book.
    if (!Files::WriteAtomic(Path(), Write(merged), &why)) {
        _book = merged;
        return false;
    }
    _file = merged;
    _waiting = Rounds{};
    _book = merged;
    return true;
}

bool RecordBook::AddRound(const RoundRecord& round) {
    _waiting.Add(round);
    std::string why;
    const bool written = Commit(why);
    if (!written)
        Log::Warning("the round was not added to the records (" + why + "); the previous file is kept");
    if (Trace::enabled())
        Trace::Write("records", {{"score", round.score},
                                 {"bestCombo", round.bestCombo},
                                 {"bombs", round.bombs},
                                 {"played", _book.played},
                                 {"kept", _book.count},
                                 {"written", written}});
    return written;
}

bool RecordBook::FoldBest(int32_t score, int64_t date) {
    if (score <= 0 || Application::persistentDataPath().empty()) return false;
    // Looked at under the lock: a game sharing the folder may be between its two writes.
    DataLock lock(Application::persistentDataPath());
    Load();
    if (_book.count > 0 && _book.best[0].score >= score) return false;
    _waiting.Add(RoundRecord{score, date >= 0 ? date : Now(), 0, 0});
    std::string why;
    const bool written = Commit(why);
    Log::Warning("the best score " + std::to_string(score) +
                 " was saved but missing from the records; it is added to them as a round" +
                 (written ? std::string() : " (not written yet: " + why + ")"));
    if (Trace::enabled())
        Trace::Write("records", {{"score", score},
                                 {"bestCombo", 0},
                                 {"bombs", 0},
                                 {"played", _book.played},
                                 {"kept", _book.count},
                                 {"written", written},
                                 {"folded", true}});
    return true;
}
