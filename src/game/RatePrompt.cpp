#include "game/RatePrompt.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Application.h"
#include "platform/Trace.h"

namespace {
std::string PromptPath() { return Application::persistentDataPath() + RatePrompt::FileName; }
}  // namespace

RatePrompt& RatePrompt::Instance() {
    static RatePrompt instance;
    if (!instance._loaded) instance.Load();
    return instance;
}

void RatePrompt::Load() {
    _loaded = true;
    _eventCount = 0;
    _askedAtCount = -1;
    _answer = Answer::None;
    std::ifstream in(PromptPath(), std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!j.is_object()) return;
    auto readInt = [&j](const char* key, int32_t fallback) {
        auto it = j.find(key);
        return it != j.end() && it->is_number_integer() ? it->get<int32_t>() : fallback;
    };
    _eventCount = readInt("events", 0);
    if (_eventCount < 0) _eventCount = 0;
    _askedAtCount = readInt("askedAt", -1);
    int32_t answer = readInt("answer", 0);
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
    nlohmann::ordered_json j{{"events", _eventCount}, {"askedAt", _askedAtCount}, {"answer", static_cast<int32_t>(_answer)}};
    std::ofstream out(PromptPath(), std::ios::binary | std::ios::trunc);
    if (out) out << j.dump() << '\n';
}

void RatePrompt::IncrementCustomEventCount() {
    ++_eventCount;
    Save();
    if (Trace::enabled()) Trace::Write("rate_prompt", {{"op", "event"}, {"count", _eventCount}});
}

bool RatePrompt::ShouldShow() const {
    if (_answer == Answer::Refused || _answer == Answer::Rated) return false;
    if (_eventCount < MinEvents) return false;
    if (_askedAtCount >= 0 && _eventCount - _askedAtCount < RemindAfterEvents) return false;
    return true;
}

bool RatePrompt::Show(const Texts& texts) {
    const bool show = ShouldShow();
    if (Trace::enabled()) Trace::Write("rate_prompt", {{"op", "show"}, {"shown", show}, {"title", texts.title}});
    if (!show) return false;
    _texts = texts;
    _askedAtCount = _eventCount;
    Save();
    return true;
}

void RatePrompt::Answered(Answer answer) {
    _answer = answer;
    Save();
    if (Trace::enabled()) Trace::Write("rate_prompt", {{"op", "answer"}, {"answer", static_cast<int32_t>(answer)}});
}
