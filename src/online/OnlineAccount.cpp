#include "online/OnlineAccount.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "online/OnlineApi.h"
#include "platform/app/Application.h"
#include "platform/io/Files.h"

namespace {
using json = nlohmann::json;

std::string Str(const json& j, const char* key, std::size_t max = 2048) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return "";
    const auto& s = it->get_ref<const std::string&>();
    return s.size() <= max ? s : "";
}
}  // namespace

void OnlineAccount::SetAccount(const std::string& server, const std::string& player,
                               const std::string& token) {
    _server = server;
    _player = player;
    _token = token;
    _nameSent = false;
    _tickets.clear();
}

void OnlineAccount::ForgetAccount() {
    _player.clear();
    _token.clear();
    _nameSent = false;
    _tickets.clear();
}

void OnlineAccount::AddTicket(const Ticket& t) {
    if (std::find_if(_tickets.begin(), _tickets.end(), [&](const Ticket& k) { return k.id == t.id; }) !=
        _tickets.end())
        return;
    _tickets.push_back(t);
    if (static_cast<int>(_tickets.size()) > MaxTickets) _tickets.erase(_tickets.begin());
}

bool OnlineAccount::TakeTicket(const std::string& kind, int64_t nowMs, Ticket& out) {
    // A ticket about to run out is no use: a round and its sending take most of a minute.
    constexpr int64_t Margin = 60 * 1000;
    std::erase_if(_tickets, [&](const Ticket& t) { return t.expires != 0 && t.expires < nowMs + Margin; });
    for (auto it = _tickets.begin(); it != _tickets.end(); ++it) {
        if (!IsKind(it->board, kind)) continue;
        out = *it;
        _tickets.erase(it);
        return true;
    }
    return false;
}

int OnlineAccount::CountTickets(const std::string& kind, int64_t nowMs) const {
    constexpr int64_t Margin = 60 * 1000;
    return static_cast<int>(std::count_if(_tickets.begin(), _tickets.end(), [&](const Ticket& t) {
        return IsKind(t.board, kind) && (t.expires == 0 || t.expires >= nowMs + Margin);
    }));
}

void OnlineAccount::RecordDaily(const std::string& board, int64_t score) {
    if (board != _dailyBoard) {
        _dailyBoard = board;
        _dailyBest = 0;
    }
    _dailyBest = std::max(_dailyBest, score);
}

std::string OnlineAccount::ToJson() const {
    json tickets = json::array();
    for (const Ticket& t : _tickets)
        tickets.push_back({{"ticket", t.id}, {"seed", t.seed}, {"board", t.board}, {"expiresMs", t.expires}});
    const char* consent = _consent == Consent::Yes ? "yes" : _consent == Consent::No ? "no" : "";
    json j = {
        {"consent", consent},     {"server", _server},     {"player", _player},  {"token", _token},
        {"name", _name},          {"nameSent", _nameSent}, {"tickets", tickets}, {"dailyBoard", _dailyBoard},
        {"dailyBest", _dailyBest}};
    return j.dump();
}

bool OnlineAccount::FromJson(std::string_view text) {
    *this = OnlineAccount{};
    if (text.size() > MaxFileSize) return false;
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_object()) return false;
    const std::string consent = Str(j, "consent", 8);
    _consent = consent == "yes" ? Consent::Yes : consent == "no" ? Consent::No : Consent::Unasked;
    _server = Str(j, "server");
    _player = Str(j, "player", 128);
    _token = Str(j, "token", 512);
    _name = Str(j, "name", OnlineApi::MaxNameBytes);
    if (auto it = j.find("nameSent"); it != j.end() && it->is_boolean()) _nameSent = it->get<bool>();
    if (auto it = j.find("tickets"); it != j.end() && it->is_array()) {
        // Kept as written here (times in milliseconds), checked as the server's answers are.
        for (const json& t : *it) {
            if (!t.is_object()) continue;
            auto e = t.find("expiresMs");
            if (e == t.end() || !e->is_number_integer() || e->get<int64_t>() < 0) continue;
            json asAnswer = t;
            asAnswer.erase("expiresMs");
            if (auto one = OnlineApi::ReadTicket(asAnswer.dump())) {
                one->expires = e->get<int64_t>();
                AddTicket(*one);
            }
        }
    }
    _dailyBoard = Str(j, "dailyBoard", 64);
    if (auto it = j.find("dailyBest"); it != j.end() && it->is_number_integer())
        _dailyBest = std::max<int64_t>(0, it->get<int64_t>());
    return true;
}

std::string OnlineAccount::Path() { return Application::persistentDataPath() + FileName; }

void OnlineAccount::Load() {
    std::string text;
    if (Files::ReadAll(Path(), MaxFileSize, text) != Files::ReadResult::Ok || !FromJson(text))
        *this = OnlineAccount{};
}

bool OnlineAccount::Save() const {
    if (Application::persistentDataPath().empty()) return false;
    return Files::WriteAtomic(Path(), ToJson());
}
