#include "online/OnlineApi.h"

#include <nlohmann/json.hpp>

#include "services/Crypt.h"

namespace {
using json = nlohmann::json;

// A JSON object, or a discarded value for anything else (no exception leaves here).
json Object(std::string_view body) {
    if (body.size() > HttpClient::MaxResponseBytes) return json(json::value_t::discarded);
    json j = json::parse(body.begin(), body.end(), nullptr, false);
    if (!j.is_object()) return json(json::value_t::discarded);
    return j;
}

std::optional<std::string> Text(const json& j, const char* key, std::size_t maxBytes = 4096) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if (it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        if (s.size() > maxBytes) return std::nullopt;
        return s;
    }
    if (it->is_number_integer()) return it->dump();  // ids may come as numbers
    return std::nullopt;
}

std::optional<int64_t> Integer(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    if (it->is_string()) {  // a round id may come as text
        const auto& s = it->get_ref<const std::string&>();
        if (s.empty() || s.size() > 18) return std::nullopt;
        int64_t v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    }
    return std::nullopt;
}

std::string Json(const json& j) { return j.dump(); }

// A time as the server wrote it, in unix milliseconds: the API gives seconds; a value too large for
// seconds of this era is taken as milliseconds already.
int64_t Millis(std::optional<int64_t> t) {
    if (!t || *t <= 0) return 0;
    return *t < 100000000000LL ? *t * 1000 : *t;
}

HttpRequest Request(const char* method, const std::string& url, const std::string& token = "",
                    std::string body = "") {
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.headers.emplace_back("Accept", "application/json");
    if (!body.empty()) r.headers.emplace_back("Content-Type", "application/json");
    if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
    r.body = std::move(body);
    return r;
}

std::string Base(const std::string& server) {
    std::string s = server;
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

namespace {
// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
int64_t DaysOf(int64_t unixMs) { return (unixMs >= 0 ? unixMs : unixMs - 86399999) / 86400000; }
std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
}  // namespace

std::string OnlineApi::DailyBoardAt(int64_t unixMs) {
    int64_t y = 0;
    int m = 0, d = 0;
    CivilFromDays(DaysOf(unixMs), y, m, d);
    return "daily:" + std::to_string(y) + "-" + Two(m) + "-" + Two(d);
}

std::string OnlineApi::WeeklyBoardAt(int64_t unixMs) {
    const int64_t days = DaysOf(unixMs);
    const int weekday = static_cast<int>(((days + 3) % 7 + 7) % 7);  // Monday 0; 1970-01-01 was a Thursday
    const int64_t thursday = days - weekday + 3;  // the ISO year is the year of the week's Thursday
    int64_t y = 0;
    int m = 0, d = 0;
    CivilFromDays(thursday, y, m, d);
    const int64_t jan1 = DaysFromCivil(y, 1, 1);
    const int week = static_cast<int>((thursday - jan1) / 7 + 1);
    return "weekly:" + std::to_string(y) + "-W" + Two(week);
}

bool OnlineApi::IsBoardId(std::string_view board) {
    if (board.empty() || board.size() > 32) return false;
    for (char c : board)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == 'W'))
            return false;
    return true;
}

HttpRequest OnlineApi::Health(const std::string& server) {
    HttpRequest r = Request("GET", Base(server) + "/v1/health");
    r.timeoutMs = 4000;
    return r;
}

HttpRequest OnlineApi::CreatePlayer(const std::string& server) {
    return Request("POST", Base(server) + "/v1/players", "", "{}");
}

HttpRequest OnlineApi::Rename(const std::string& server, const std::string& token, const std::string& name) {
    return Request("PUT", Base(server) + "/v1/players/me", token, Json({{"name", name}}));
}

HttpRequest OnlineApi::DeletePlayer(const std::string& server, const std::string& token) {
    return Request("DELETE", Base(server) + "/v1/players/me", token);
}

HttpRequest OnlineApi::NewTicket(const std::string& server, const std::string& token,
                                 const std::string& kind) {
    return Request("POST", Base(server) + "/v1/tickets", token, Json({{"board", kind}}));
}

HttpRequest OnlineApi::SubmitRound(const std::string& server, const std::string& token,
                                   const QueuedRound& q) {
    json body = {{"ticket", q.ticket},
                 {"log", Crypt::Base64Encode(q.log)},
                 {"score", q.score},
                 {"bestCombo", q.bestCombo},
                 {"bombs", q.bombs}};
    HttpRequest r = Request("POST", Base(server) + "/v1/rounds", token, Json(body));
    r.timeoutMs = 15000;  // the server replays the round before it answers
    return r;
}

HttpRequest OnlineApi::RoundLog(const std::string& server, int64_t round) {
    return Request("GET", Base(server) + "/v1/rounds/" + std::to_string(round) + "/log");
}

HttpRequest OnlineApi::Top(const std::string& server, const std::string& board, int limit,
                           const std::string& after) {
    std::string url = Base(server) + "/v1/boards/" + board + "/top?limit=" + std::to_string(limit);
    if (!after.empty()) {
        url += "&after=";
        for (unsigned char c : after) {  // the cursor is the server's; sent back percent-encoded
            const bool plain = std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
            if (plain) {
                url += static_cast<char>(c);
            } else {
                static constexpr char Hex[] = "0123456789ABCDEF";
                url += '%';
                url += Hex[c >> 4];
                url += Hex[c & 15];
            }
        }
    }
    return Request("GET", url);
}

HttpRequest OnlineApi::AroundMe(const std::string& server, const std::string& token, const std::string& board,
                                int span) {
    return Request("GET", Base(server) + "/v1/boards/" + board + "/around/me?span=" + std::to_string(span),
                   token);
}

HttpRequest OnlineApi::Daily(const std::string& server) {
    return Request("GET", Base(server) + "/v1/boards/daily");
}

bool OnlineApi::ReadHealth(std::string_view body) {
    const json j = Object(body);
    return !j.is_discarded() && Text(j, "status") == std::optional<std::string>("ok");
}

std::optional<OnlineApi::Account> OnlineApi::ReadPlayer(std::string_view body) {
    const json j = Object(body);
    if (j.is_discarded()) return std::nullopt;
    auto player = Text(j, "player", 128);
    auto token = Text(j, "token", 512);
    if (!player || !token || player->empty() || token->empty()) return std::nullopt;
    return Account{*player, *token};
}

std::optional<Ticket> OnlineApi::ReadTicket(std::string_view body) {
    const json j = Object(body);
    if (j.is_discarded()) return std::nullopt;
    auto id = Text(j, "ticket", 2048);
    auto seed = Integer(j, "seed");
    auto board = Text(j, "board", 64);
    auto expires = Integer(j, "expires");
    if (!id || id->empty() || !seed || *seed < 0 || *seed > 4294967295LL || !board || !IsBoardId(*board))
        return std::nullopt;
    return Ticket{*id, static_cast<uint32_t>(*seed), *board, Millis(expires)};
}

std::optional<OnlineApi::RoundAnswer> OnlineApi::ReadRound(std::string_view body) {
    const json j = Object(body);
    if (j.is_discarded()) return std::nullopt;
    RoundAnswer a;
    auto status = Text(j, "status", 32);
    if (!status || (*status != "accepted" && *status != "pending" && *status != "rejected"))
        return std::nullopt;
    a.status = *status;
    a.round = Integer(j, "round").value_or(0);
    a.score = Integer(j, "score").value_or(0);
    a.rank = std::max<int64_t>(0, Integer(j, "rank").value_or(0));
    a.reason = Text(j, "reason", 256).value_or("");
    return a;
}

std::optional<BoardPage> OnlineApi::ReadBoard(std::string_view body) {
    const json j = Object(body);
    if (j.is_discarded()) return std::nullopt;
    const json* rows = nullptr;
    for (const char* key : {"entries", "rows", "top", "around"})
        if (auto it = j.find(key); it != j.end() && it->is_array()) {
            rows = &*it;
            break;
        }
    if (!rows) return std::nullopt;
    BoardPage page;
    for (const json& e : *rows) {
        if (!e.is_object()) continue;
        BoardRow row;
        row.rank = Integer(e, "rank").value_or(0);
        row.player = Text(e, "player", 128).value_or("");
        row.name = Text(e, "name", MaxNameBytes).value_or("");
        row.score = Integer(e, "score").value_or(-1);
        row.round = Integer(e, "round").value_or(Integer(e, "seq").value_or(0));
        if (row.score < 0 || row.rank < 0) continue;  // a row without its score shows nothing true
        page.rows.push_back(std::move(row));
        if (page.rows.size() >= 500) break;
    }
    for (const char* key : {"next", "cursor"})
        if (auto c = Text(j, key, 512)) {
            page.next = *c;
            break;
        }
    return page;
}

std::optional<OnlineApi::DailyBoard> OnlineApi::ReadDaily(std::string_view body) {
    const json j = Object(body);
    if (j.is_discarded()) return std::nullopt;
    DailyBoard d;
    auto board = Text(j, "board", 64);
    if (!board || board->rfind("daily:", 0) != 0 || !IsBoardId(*board)) return std::nullopt;
    d.board = *board;
    d.opens = Millis(Integer(j, "opens"));
    d.closes = Millis(Integer(j, "closes"));
    d.now = Millis(Integer(j, "now"));
    return d;
}

std::optional<std::string> OnlineApi::ReadLog(std::string_view body) {
    if (body.empty() || body.size() > HttpClient::MaxResponseBytes) return std::nullopt;
    if (body.front() == '{') {
        const json j = Object(body);
        if (j.is_discarded()) return std::nullopt;
        auto text = Text(j, "log", HttpClient::MaxResponseBytes);
        if (!text) return std::nullopt;
        return Crypt::Base64Decode(*text);
    }
    return std::string(body);
}
