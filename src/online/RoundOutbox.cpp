#include "online/RoundOutbox.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "online/OnlineApi.h"
#include "platform/app/Application.h"
#include "platform/io/Files.h"
#include "services/Crypt.h"

namespace {
using json = nlohmann::json;

template <class T>
bool Get(const json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const auto v = it->get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(v);
    return true;
}
bool GetText(const json& j, const char* key, std::string& out, std::size_t max) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max) return false;
    out = it->get<std::string>();
    return true;
}
}  // namespace

int64_t RoundOutbox::Add(QueuedRound round) {
    if (round.log.empty() || round.log.size() > MaxLogBytes || round.ticket.empty()) return 0;
    round.local = _next++;
    round.tries = 0;
    while (static_cast<int>(_rounds.size()) >= MaxRounds) {
        _rounds.erase(_rounds.begin());
        ++_dropped;
    }
    _rounds.push_back(std::move(round));
    Save();
    return _rounds.back().local;
}

void RoundOutbox::Remove(int64_t local) {
    if (std::erase_if(_rounds, [&](const QueuedRound& r) { return r.local == local; })) Save();
}

void RoundOutbox::CountTry(int64_t local) {
    for (QueuedRound& r : _rounds)
        if (r.local == local) {
            ++r.tries;
            Save();
        }
}

bool RoundOutbox::IsQueued(int64_t local) const {
    return std::any_of(_rounds.begin(), _rounds.end(),
                       [&](const QueuedRound& r) { return r.local == local; });
}

std::string RoundOutbox::ToJson() const {
    json rounds = json::array();
    for (const QueuedRound& r : _rounds)
        rounds.push_back({{"local", r.local},
                          {"ticket", r.ticket},
                          {"board", r.board},
                          {"log", Crypt::Base64Encode(r.log)},
                          {"score", r.score},
                          {"bestCombo", r.bestCombo},
                          {"bombs", r.bombs},
                          {"finished", r.finished},
                          {"tries", r.tries}});
    return json{{"next", _next}, {"rounds", rounds}}.dump();
}

bool RoundOutbox::FromJson(std::string_view text) {
    _rounds.clear();
    _next = 1;
    if (text.size() > MaxFileSize) return false;
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_object()) return false;
    Get(j, "next", _next);
    _next = std::max<int64_t>(_next, 1);
    auto it = j.find("rounds");
    if (it == j.end() || !it->is_array()) return true;
    for (const json& e : *it) {
        if (!e.is_object()) continue;
        QueuedRound r;
        std::string log64;
        if (!Get(e, "local", r.local) || r.local <= 0 || !GetText(e, "ticket", r.ticket, 2048) ||
            r.ticket.empty() || !GetText(e, "log", log64, MaxLogBytes * 2) || !Get(e, "score", r.score))
            continue;
        auto log = Crypt::Base64Decode(log64);
        if (!log || log->empty() || log->size() > MaxLogBytes) continue;
        r.log = std::move(*log);
        GetText(e, "board", r.board, 64);
        Get(e, "bestCombo", r.bestCombo);
        Get(e, "bombs", r.bombs);
        Get(e, "finished", r.finished);
        Get(e, "tries", r.tries);
        if (IsQueued(r.local)) continue;
        _next = std::max(_next, r.local + 1);
        _rounds.push_back(std::move(r));
        if (static_cast<int>(_rounds.size()) >= MaxRounds) break;
    }
    return true;
}

std::string RoundOutbox::Path() { return Application::persistentDataPath() + FileName; }

void RoundOutbox::Load() {
    std::string text;
    if (Files::ReadAll(Path(), MaxFileSize, text) != Files::ReadResult::Ok) {
        _rounds.clear();
        return;
    }
    FromJson(text);
}

bool RoundOutbox::Save() const {
    if (Application::persistentDataPath().empty()) return false;
    return Files::WriteAtomic(Path(), ToJson());
}

void RoundOutbox::Clear() {
    _rounds.clear();
    _dropped = 0;
    Save();
}
