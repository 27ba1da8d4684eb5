#include "server/Api.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

#include "server/BoardId.h"
#include "server/Crypto.h"
#include "server/DisplayName.h"
#include "server/JsonLog.h"

namespace lbserver {

namespace http = boost::beast::http;
using json = nlohmann::ordered_json;

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Query parameters of a target, undecoded (the API's values need no escapes).
std::string Param(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        auto eq = pair.find('=');
        if (pair.substr(0, eq) == name)
            return eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

bool ParseInt(const std::string& s, int64_t& out) {
    if (s.empty() || s.size() > 19) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

json EntryJson(const Storage::Entry& e) {
    return json{
        {"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}, {"round", e.seq}};
}

std::string Cursor(const Storage::Entry& e) {
    return Crypto::Base64Url(std::to_string(e.rank) + ":" + std::to_string(e.score) + ":" +
                             std::to_string(e.seq));
}

std::optional<Storage::Entry> FromCursor(const std::string& text) {
    auto raw = Crypto::FromBase64Url(text);
    if (!raw || raw->size() > 64) return std::nullopt;
    auto a = raw->find(':'), b = raw->find(':', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) return std::nullopt;
    Storage::Entry e;
    if (!ParseInt(raw->substr(0, a), e.rank) || !ParseInt(raw->substr(a + 1, b - a - 1), e.score) ||
        !ParseInt(raw->substr(b + 1), e.seq) || e.rank < 1)
        return std::nullopt;
    return e;
}

// A board named in a path: a full name, or "daily"/"weekly" for the current one.
std::optional<BoardId> BoardFromPath(const std::string& name) {
    if (name == "daily") return BoardId::DailyAt(NowMs() / 1000);
    if (name == "weekly") return BoardId::WeeklyAt(NowMs() / 1000);
    return BoardId::Parse(name);
}

}  // namespace

struct Api::Call : std::enable_shared_from_this<Api::Call> {
    HttpServer::Request request;
    std::string peer;
    Respond respond;
    std::string route = "other";
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::string path, query;
    std::optional<Storage::Player> player;
    std::string tokenHash;
    json body;
    Metrics* metrics = nullptr;
    const std::string* allowOrigin = nullptr;
    bool accessLog = false;
    bool answered = false;
    bool deferred = false;  // answered later, from a verification or a timer

    void Send(http::status status, const json& value, int retryAfter = 0) {
        HttpServer::Response r{status, request.version()};
        r.set(http::field::content_type, "application/json");
        r.set(http::field::cache_control, "no-store");
        if (retryAfter > 0) r.set(http::field::retry_after, std::to_string(retryAfter));
        if (status == http::status::unauthorized) r.set(http::field::www_authenticate, "Bearer");
        r.keep_alive(request.keep_alive());
        r.body() = value.dump(-1, ' ', false, json::error_handler_t::replace);
        Finish(std::move(r));
    }
    void Error(http::status status, const std::string& message, int retryAfter = 0) {
        Send(status, json{{"error", message}}, retryAfter);
    }
    void Finish(HttpServer::Response&& r) {
        answered = true;
        if (!allowOrigin->empty()) {
            r.set(http::field::access_control_allow_origin, *allowOrigin);
            r.set(http::field::access_control_expose_headers, "Retry-After");
        }
        int code = r.result_int();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        metrics->Request(route, code, seconds);
        if (accessLog)
            JsonLog::Info("request", {{"method", std::string(request.method_string())},
                                      {"route", route},
                                      {"status", code},
                                      {"ms", seconds * 1000}});
        respond(std::move(r));
    }
};

Api::Api(boost::asio::io_context& io, const ServerOptions& options, Storage& storage, Ranks& ranks,
         VerificationPool& pool, const TicketSigner& signer, Metrics& metrics, TopCache& pages)
    : _io(io),
      _options(options),
      _storage(storage),
      _ranks(ranks),
      _pool(pool),
      _signer(signer),
      _metrics(metrics),
      _pages(pages),
      _byAddress(options.addressRate, options.addressBurst),
      _byToken(options.tokenRate, options.tokenBurst),
      // New accounts are the cheapest thing to flood with.
      _newPlayers(options.addressRate > 0 ? 1 : 0, 30) {
    _metrics.Help("loopburst_rate_limited_total", "counter", "Requests refused with 429, by key");
}

bool Api::TooDeep(const std::string& body, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

void Api::Handle(HttpServer::Request&& request, const std::string& peer, Respond respond) {
    auto call = std::make_shared<Call>();
    call->request = std::move(request);
    call->peer = peer;
    call->respond = std::move(respond);
    call->metrics = &_metrics;
    call->allowOrigin = &_options.allowOrigin;
    call->accessLog = _options.accessLog;
    std::string_view target = call->request.target();
    auto q = target.find('?');
    call->path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) call->query = std::string(target.substr(q + 1));
    try {
        Route(*call);
    } catch (const Storage::Unavailable& e) {
        JsonLog::Warn("storage unavailable", {{"reason", e.what()}});
        if (!call->answered && !call->deferred)
            call->Error(http::status::service_unavailable, "storage unavailable", 1);
    } catch (const std::exception& e) {
        JsonLog::Error("request failed", {{"route", call->route}, {"reason", e.what()}});
        if (!call->answered && !call->deferred)
            call->Error(http::status::internal_server_error, "internal error");
    }
    if (!call->answered && !call->deferred) call->Error(http::status::internal_server_error, "no answer");
}

void Api::Route(Call& call) {
    const auto method = call.request.method();
    std::vector<std::string> parts;
    for (std::size_t at = 1; at <= call.path.size();) {
        auto next = call.path.find('/', at);
        if (next == std::string::npos) next = call.path.size();
        parts.push_back(call.path.substr(at, next - at));
        at = next + 1;
    }
    if (call.path == "/metrics") {
        call.route = "/metrics";
        HttpServer::Response r{http::status::ok, call.request.version()};
        r.set(http::field::content_type, "text/plain; version=0.0.4");
        r.keep_alive(call.request.keep_alive());
        r.body() = _metrics.Text();
        return call.Finish(std::move(r));
    }
    if (parts.size() < 2 || parts[0] != "v1") return call.Error(http::status::not_found, "no such resource");
    if (method == http::verb::options && !_options.allowOrigin.empty()) {
        // A browser's question before a call from another origin: which methods and headers may come.
        call.route = "preflight";
        HttpServer::Response r{http::status::no_content, call.request.version()};
        r.set(http::field::access_control_allow_methods, "GET, POST, PUT, DELETE");
        r.set(http::field::access_control_allow_headers, "Authorization, Content-Type");
        r.set(http::field::access_control_max_age, "86400");
        r.keep_alive(call.request.keep_alive());
        return call.Finish(std::move(r));
    }
    // Every request counts against its address, whoever it claims to be.
    std::string address = call.peer;
    if (_options.trustProxy) {
        auto real = call.request.find("X-Real-IP");
        if (real != call.request.end()) address = std::string(real->value());
    }
    if (int wait = _byAddress.Take(_signer.KeyedHash(address)); wait > 0 && parts[1] != "health") {
        _metrics.Add("loopburst_rate_limited_total", "key=\"address\"");
        return call.Error(http::status::too_many_requests, "too many requests", wait);
    }
    auto allow = [&](std::initializer_list<http::verb> verbs) {
        for (auto v : verbs)
            if (v == method) return true;
        call.Error(http::status::method_not_allowed, "method not allowed");
        return false;
    };
    const std::string& what = parts[1];
    if (what == "health" && parts.size() == 2) {
        call.route = "/v1/health";
        if (allow({http::verb::get})) Health(call);
    } else if (what == "players" && parts.size() == 2) {
        call.route = "/v1/players";
        if (allow({http::verb::post})) {
            if (int wait = _newPlayers.Take(_signer.KeyedHash(address)); wait > 0) {
                _metrics.Add("loopburst_rate_limited_total", "key=\"new-player\"");
                return call.Error(http::status::too_many_requests, "too many new players", wait);
            }
            CreatePlayer(call);
        }
    } else if (what == "players" && parts.size() == 3 && parts[2] == "me") {
        call.route = "/v1/players/me";
        if (allow({http::verb::get, http::verb::put, http::verb::delete_}) && Authorize(call)) Me(call);
    } else if (what == "tickets" && parts.size() == 2) {
        call.route = "/v1/tickets";
        if (allow({http::verb::post}) && Authorize(call) && ReadJson(call)) Ticket(call);
    } else if (what == "rounds" && parts.size() == 2) {
        call.route = "/v1/rounds";
        if (allow({http::verb::post}) && Authorize(call) && ReadJson(call)) PostRound(call);
    } else if (what == "rounds" && parts.size() == 3) {
        call.route = "/v1/rounds/{id}";
        if (allow({http::verb::get})) GetRound(call, parts[2], false);
    } else if (what == "rounds" && parts.size() == 4 && parts[3] == "log") {
        call.route = "/v1/rounds/{id}/log";
        if (allow({http::verb::get})) GetRound(call, parts[2], true);
    } else if (what == "boards" && parts.size() == 3 && parts[2] == "daily") {
        call.route = "/v1/boards/daily";
        if (allow({http::verb::get})) Daily(call);
    } else if (what == "boards" && parts.size() == 4 && parts[3] == "top") {
        call.route = "/v1/boards/{board}/top";
        if (allow({http::verb::get})) Top(call, parts[2]);
    } else if (what == "boards" && parts.size() == 5 && parts[3] == "around" && parts[4] == "me") {
        call.route = "/v1/boards/{board}/around/me";
        if (allow({http::verb::get}) && Authorize(call)) Around(call, parts[2]);
    } else {
        call.Error(http::status::not_found, "no such resource");
    }
}

bool Api::Authorize(Call& call) {
    auto header = call.request.find(http::field::authorization);
    if (header == call.request.end()) {
        call.Error(http::status::unauthorized, "missing bearer token");
        return false;
    }
    std::string_view value = header->value();
    if (value.size() < 8 || value.substr(0, 7) != "Bearer " || value.size() > 200) {
        call.Error(http::status::unauthorized, "malformed bearer token");
        return false;
    }
    call.tokenHash = Crypto::Hex(Crypto::Sha256(value.substr(7)));
    if (int wait = _byToken.Take(call.tokenHash); wait > 0) {
        _metrics.Add("loopburst_rate_limited_total", "key=\"token\"");
        call.Error(http::status::too_many_requests, "too many requests", wait);
        return false;
    }
    call.player = _storage.PlayerByToken(call.tokenHash);
    if (!call.player) {
        call.Error(http::status::unauthorized, "unknown or revoked token");
        return false;
    }
    return true;
}

bool Api::ReadJson(Call& call) {
    const std::string& text = call.request.body();
    if (text.empty()) {
        call.body = json::object();
        return true;
    }
    if (TooDeep(text, MaxDepth)) {
        call.Error(http::status::bad_request, "JSON nested too deeply");
        return false;
    }
    call.body = json::parse(text, nullptr, false);
    if (call.body.is_discarded() || !call.body.is_object()) {
        call.Error(http::status::bad_request, "body is not a JSON object (or not valid UTF-8)");
        return false;
    }
    return true;
}

void Api::Health(Call& call) {
    try {
        _storage.Ping();
    } catch (const Storage::Unavailable&) {
        return call.Send(http::status::service_unavailable, json{{"status", "unavailable"}}, 1);
    }
    call.Send(http::status::ok, json{{"status", "ok"}});
}

void Api::CreatePlayer(Call& call) {
    Storage::Player p;
    p.id = Crypto::Hex(Crypto::RandomBytes(16));
    p.created = NowMs();
    std::string token = Crypto::Base64Url(Crypto::RandomBytes(32));
    _storage.CreatePlayer(p, Crypto::Hex(Crypto::Sha256(token)));
    call.Send(http::status::created, json{{"player", p.id}, {"token", token}});
}

void Api::Me(Call& call) {
    const auto& p = *call.player;
    switch (call.request.method()) {
        case http::verb::get:
            return call.Send(http::status::ok, json{{"player", p.id}, {"name", p.name}});
        case http::verb::put: {
            if (!ReadJson(call)) return;
            auto name = call.body.find("name");
            if (name == call.body.end() || !name->is_string())
                return call.Error(http::status::bad_request, "give a \"name\" string");
            std::string reason;
            auto checked = DisplayName::Check(name->get<std::string>(), &reason);
            if (!checked) return call.Error(http::status::bad_request, reason);
            _storage.RenamePlayer(p.id, *checked);
            return call.Send(http::status::ok, json{{"player", p.id}, {"name", *checked}});
        }
        default: {
            auto boards = _storage.DeletePlayer(p.id);
            _ranks.Removed(p.id, boards);
            JsonLog::Info("player deleted", {{"player", p.id}, {"boards", boards.size()}});
            return call.Send(http::status::ok, json{{"deleted", p.id}});
        }
    }
}

void Api::Ticket(Call& call) {
    std::string board = "all";
    if (auto b = call.body.find("board"); b != call.body.end()) {
        if (!b->is_string() || (*b != "all" && *b != "daily"))
            return call.Error(http::status::bad_request, "\"board\" is \"all\" or \"daily\"");
        board = b->get<std::string>();
    }
    TicketSigner::Ticket t;
    t.id = Crypto::Hex(Crypto::RandomBytes(16));
    t.player = call.player->id;
    t.issued = NowMs();
    if (board == "daily") {
        BoardId day = BoardId::DailyAt(t.issued / 1000);
        t.board = day.Name();
        t.seed = _signer.DailySeed(t.board);
        t.expires = (day.Closes() + 3600) * 1000;  // a round begun before midnight may still arrive
    } else {
        t.board = "all";
        t.seed = Crypto::RandomU32();
        t.expires = t.issued + int64_t(_options.ticketHours) * 3600 * 1000;
    }
    call.Send(http::status::created, json{{"ticket", _signer.Sign(t)},
                                          {"seed", t.seed},
                                          {"board", t.board},
                                          {"expires", t.expires / 1000}});
}

void Api::AnswerRound(Call& call, const Storage::Round& r) {
    json out{{"round", r.id}, {"status", r.status}, {"board", r.board}};
    if (r.status == "accepted") {
        out["score"] = r.score;
        out["bestCombo"] = r.bestCombo;
        out["bombs"] = r.bombs;
        out["rank"] = _ranks.RankOfRound(r.board, r.player, r.score, r.id);
        out["reason"] = nullptr;
        return call.Send(http::status::ok, out);
    }
    out["score"] = r.status == "pending" ? r.claimedScore : r.score;
    out["rank"] = nullptr;
    out["reason"] = r.status == "rejected" ? json(r.reason) : json(nullptr);
    call.Send(r.status == "pending" ? http::status::accepted : http::status::unprocessable_entity, out);
}

void Api::PostRound(Call& call) {
    const json& b = call.body;
    auto field = [&](const char* name) -> const json* {
        auto it = b.find(name);
        return it == b.end() ? nullptr : &*it;
    };
    const json *ticketText = field("ticket"), *log = field("log");
    if (!ticketText || !ticketText->is_string() || !log || !log->is_string())
        return call.Error(http::status::bad_request, "give \"ticket\" and \"log\" strings");
    int32_t claimed[3];
    const char* names[3] = {"score", "bestCombo", "bombs"};
    for (int i = 0; i < 3; ++i) {
        const json* v = field(names[i]);
        if (!v || !v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > INT32_MAX)
            return call.Error(http::status::bad_request,
                              std::string("give \"") + names[i] + "\", a whole number");
        claimed[i] = int32_t(v->get<int64_t>());
    }
    auto ticket = _signer.Open(ticketText->get<std::string>());
    if (!ticket)
        return call.Send(http::status::forbidden,
                         json{{"status", "rejected"}, {"reason", "bad ticket signature"}});
    if (ticket->player != call.player->id)
        return call.Send(http::status::forbidden,
                         json{{"status", "rejected"}, {"reason", "the ticket is another player's"}});
    // A ticket sent again gets the answer it got the first time.
    if (auto stored = _storage.RoundByTicket(ticket->id)) return AnswerRound(call, *stored);
    int64_t now = NowMs();
    if (now > ticket->expires)
        return call.Send(http::status::forbidden,
                         json{{"status", "rejected"}, {"reason", "the ticket has expired"}});
    auto bytes = Crypto::FromBase64(log->get<std::string>());
    if (!bytes) return call.Error(http::status::bad_request, "\"log\" is not Base64");
    Storage::Round r;
    r.ticket = ticket->id;
    r.player = call.player->id;
    r.board = ticket->board;
    r.seed = ticket->seed;
    r.issued = ticket->issued;
    r.submitted = now;
    r.claimedScore = claimed[0];
    r.claimedCombo = claimed[1];
    r.claimedBombs = claimed[2];
    r.log = std::move(*bytes);
    bool inserted = false;
    // An API-only copy holds no lease: the queue's workers may take the round at once.
    const bool queueOnly = _options.role == "api";
    Storage::Round stored = _storage.InsertPending(r, queueOnly ? 0 : now + _pool.LeaseMs(), inserted);
    if (!inserted || stored.status != "pending" || _options.verifyWaitMs == 0 || queueOnly)
        return AnswerRound(call, stored);
    // Committed as pending: from here on the answer is 200/422 with the verdict, or 202 if it is late.
    struct Wait {
        std::shared_ptr<Call> call;
        boost::asio::steady_timer timer;
        std::atomic<bool> done{false};
        Wait(std::shared_ptr<Call> c, boost::asio::io_context& io) : call(std::move(c)), timer(io) {}
    };
    auto self = call.shared_from_this();
    call.deferred = true;
    auto wait = std::make_shared<Wait>(self, _io);
    wait->timer.expires_after(std::chrono::milliseconds(_options.verifyWaitMs));
    wait->timer.async_wait([this, wait, stored](const boost::system::error_code&) {
        if (wait->done.exchange(true)) return;
        try {
            AnswerRound(*wait->call, stored);
        } catch (const std::exception&) {
            wait->call->Send(http::status::accepted, json{{"round", stored.id}, {"status", "pending"}});
        }
    });
    Storage::Round job = stored;
    job.log = std::move(r.log);
    bool queued = _pool.Submit(std::move(job), [this, wait](const Storage::Round& finished) {
        if (wait->done.exchange(true)) return;
        boost::asio::post(_io, [wait] { wait->timer.cancel(); });
        try {
            AnswerRound(*wait->call, finished);
        } catch (const std::exception&) {
            // Committed, and the verdict is in the table; only the rank could not be read.
            wait->call->Send(http::status::accepted, json{{"round", finished.id}, {"status", "pending"}});
        }
    });
    if (!queued && !wait->done.exchange(true)) {
        boost::asio::post(_io, [wait] { wait->timer.cancel(); });
        AnswerRound(*self, stored);  // the sweeper will find it in the queue table
    }
}

void Api::GetRound(Call& call, const std::string& idText, bool withLog) {
    int64_t id = 0;
    if (!ParseInt(idText, id) || id <= 0) return call.Error(http::status::not_found, "no such round");
    auto r = _storage.RoundById(id, withLog);
    if (!r) return call.Error(http::status::not_found, "no such round");
    if (withLog) {
        // Only accepted rounds are public; a rejected one's log stays for review.
        if (r->status != "accepted") return call.Error(http::status::not_found, "no such round");
        HttpServer::Response res{http::status::ok, call.request.version()};
        res.set(http::field::content_type, "application/octet-stream");
        res.set(http::field::cache_control, "public, max-age=86400");
        res.keep_alive(call.request.keep_alive());
        res.body() = std::move(r->log);
        return call.Finish(std::move(res));
    }
    json out{{"round", r->id}, {"status", r->status}, {"board", r->board}, {"player", r->player}};
    out["score"] = r->status == "accepted" ? r->score : r->claimedScore;
    out["bestCombo"] = r->status == "accepted" ? r->bestCombo : r->claimedCombo;
    out["bombs"] = r->status == "accepted" ? r->bombs : r->claimedBombs;
    out["rank"] = r->status == "accepted" ? json(_ranks.RankOfRound(r->board, r->player, r->score, r->id))
                                          : json(nullptr);
    out["reason"] = r->status == "rejected" ? json(r->reason) : json(nullptr);
    out["submitted"] = r->submitted / 1000;
    call.Send(http::status::ok, out);
}

void Api::Daily(Call& call) {
    int64_t now = NowMs() / 1000;
    BoardId day = BoardId::DailyAt(now);
    call.Send(http::status::ok, json{{"board", day.Name()},
                                     {"opens", day.Opens()},
                                     {"closes", day.Closes()},
                                     {"now", now},
                                     {"weekly", BoardId::WeeklyAt(now).Name()}});
}

void Api::Top(Call& call, const std::string& name) {
    auto board = BoardFromPath(name);
    if (!board) return call.Error(http::status::not_found, "no such board");
    int64_t limit = 50;
    std::string limitText = Param(call.query, "limit"), after = Param(call.query, "after");
    if (!limitText.empty() && (!ParseInt(limitText, limit) || limit < 1 || limit > 100))
        return call.Error(http::status::bad_request, "limit is 1 to 100");
    std::optional<Storage::Entry> cursor;
    if (!after.empty() && !(cursor = FromCursor(after)))
        return call.Error(http::status::bad_request, "bad cursor");
    const std::string page = std::to_string(limit) + "/" + after;
    auto respond = [&](std::string body) {
        HttpServer::Response r{http::status::ok, call.request.version()};
        r.set(http::field::content_type, "application/json");
        r.set(http::field::cache_control, "no-store");
        r.keep_alive(call.request.keep_alive());
        r.body() = std::move(body);
        call.Finish(std::move(r));
    };
    if (auto kept = _pages.Get(board->Name(), page)) return respond(std::move(*kept));
    auto rows = _storage.Top(board->Name(), int(limit), cursor);
    int64_t rank = cursor ? cursor->rank : 0;
    json entries = json::array();
    for (auto& row : rows) {
        row.rank = ++rank;
        entries.push_back(EntryJson(row));
    }
    json out{{"board", board->Name()}, {"entries", entries}};
    out["next"] = int64_t(rows.size()) == limit ? json(Cursor(rows.back())) : json(nullptr);
    std::string body = out.dump(-1, ' ', false, json::error_handler_t::replace);
    _pages.Put(board->Name(), page, body);
    respond(std::move(body));
}

void Api::Around(Call& call, const std::string& name) {
    auto board = BoardFromPath(name);
    if (!board) return call.Error(http::status::not_found, "no such board");
    int64_t span = 5;
    std::string spanText = Param(call.query, "span");
    if (!spanText.empty() && (!ParseInt(spanText, span) || span < 0 || span > 50))
        return call.Error(http::status::bad_request, "span is 0 to 50");
    std::optional<Storage::Entry> me;
    auto rows = _ranks.Around(board->Name(), call.player->id, int(span), me);
    json entries = json::array();
    for (const auto& row : rows) entries.push_back(EntryJson(row));
    json out{{"board", board->Name()}, {"rank", me ? json(me->rank) : json(nullptr)}, {"entries", entries}};
    call.Send(http::status::ok, out);
}

}  // namespace lbserver
