/*
 * Counts events, decides from them when a rating prompt is due, and keeps the count, the last
 * asking and the last answer in a small JSON file. Instance loads that file on first use, and each
 * later event, showing or answer is saved at once. The texts of the last prompt stay in memory
 * only.
 */
#include "game/RatePrompt.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"

namespace {
// The record is three small numbers; anything much larger is not ours.
constexpr std::size_t MaxFileSize = 4096;

// No separator is added here, so the data path has to end with one for the file to land inside the
// folder.
std::string PromptPath() { return Application::persistentDataPath() + RatePrompt::FileName; }
}  // namespace

RatePrompt& RatePrompt::Instance() {
    static RatePrompt instance;
    if (!instance._loaded) instance.Load();
    return instance;
}

void RatePrompt::Load() {
    // The flag and the defaults are set before the file is read, so each early return below leaves
    // a usable fresh record and Instance does not load again.
    _loaded = true;
    _eventCount = 0;
    _askedAtCount = -1;
    _answer = Answer::None;
    std::string text;
    if (Files::ReadAll(PromptPath(), MaxFileSize, text) != Files::ReadResult::Ok) return;
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return;
    // The file is outside input: a number that does not fit the counter is treated as absent.
    auto readInt = [&j](const char* key, int32_t fallback) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return fallback;
        // Large unsigned values are compared before any signed conversion, which could wrap them:
        // 3000000000 exceeds 2147483647 and gives the fallback.
        if (it->is_number_unsigned()) {
            const auto v = it->get<uint64_t>();
            return v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? static_cast<int32_t>(v)
                                                                                   : fallback;
        }
        const auto v = it->get<int64_t>();
        return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()
                   ? static_cast<int32_t>(v)
                   : fallback;
    };
    _eventCount = readInt("events", 0);
    if (_eventCount < 0) _eventCount = 0;
    _askedAtCount = readInt("askedAt", -1);
    int32_t answer = readInt("answer", 0);
    // The range test comes before the cast, so _answer holds only declared enumerators.
    _answer = answer >= 0 && answer <= 3 ? static_cast<Answer>(answer) : Answer::None;
}

void RatePrompt::Reset() {
    _eventCount = 0;
    _askedAtCount = -1;
    _answer = Answer::None;
    _texts = Texts{};
    _loaded = true;
}

void RatePrompt::Save() const {
    nlohmann::ordered_json j{
        {"events", _eventCount}, {"askedAt", _askedAtCount}, {"answer", static_cast<int32_t>(_answer)}};
    // Replaced whole, like the save file: a crash or a full disk keeps the previous answers.
    std::string why;
    if (!Files::WriteAtomic(PromptPath(), j.dump() + '\n', &why))
        Log::Warning("the rate prompt's answers were not kept: " + why);
}

void RatePrompt::IncrementCustomEventCount() {
    if (_eventCount < std::numeric_limits<int32_t>::max()) ++_eventCount;
    Save();
    if (Trace::enabled()) Trace::Write("rate_prompt", {{"op", "event"}, {"count", _eventCount}});
}

bool RatePrompt::ShouldShow() const {
    if (_answer == Answer::Refused || _answer == Answer::Rated) return false;
    if (_eventCount < MinEvents) return false;
    // Asked at count 2, the prompt stays away at 3 and 4 and may return at 5, when the difference
    // reaches 3.
    if (_askedAtCount >= 0 && _eventCount - _askedAtCount < RemindAfterEvents) return false;
    return true;
}

bool RatePrompt::Show(const Texts& texts) {
    // Decided once, before _askedAtCount changes: asking again after that would see a difference
    // of 0 and say no.
    const bool show = ShouldShow();
    if (Trace::enabled())
        Trace::Write("rate_prompt", {{"op", "show"}, {"shown", show}, {"title", texts.title}});
    if (!show) return false;
    _texts = texts;
    _askedAtCount = _eventCount;
    Save();
    return true;
}

void RatePrompt::Answered(Answer answer) {
    _answer = answer;
    Save();
    if (Trace::enabled())
        Trace::Write("rate_prompt", {{"op", "answer"}, {"answer", static_cast<int32_t>(answer)}});
}
