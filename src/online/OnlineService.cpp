#include "online/OnlineService.h"

#include <chrono>
#include <thread>

#include "platform/io/Trace.h"
#include "platform/net/HttpClient.h"

namespace {
struct Configuration {
    std::string server;
    bool consentGiven = false;
    bool candidate = false;
    bool settle = false;
};
Configuration& Config() {
    static Configuration c;
    return c;
}

void TraceOnline(const char* what, nlohmann::ordered_json fields = nlohmann::ordered_json::object()) {
    if (!Trace::enabled()) return;
    nlohmann::ordered_json j = {{"what", what}};
    j.update(fields);
    Trace::Write("online", j);
}
}  // namespace

void OnlineService::Configure(const std::string& server, bool consentGiven, bool candidate,
                              bool settleAtStart) {
    Config() = Configuration{server, consentGiven, candidate, settleAtStart};
}

void OnlineService::ResetConfiguration() { Config() = Configuration{}; }

double OnlineService::WallClock() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int64_t OnlineService::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + _clockOffsetMs;
}

void OnlineService::Awake() {
    if (!AwakePersistent()) return;
    const Configuration& c = Config();
    _server = c.server;
    _candidate = c.candidate;
    if (_server.empty()) return;
    _account.Load();
    _outbox.Load();
    // A page's own address, once it has answered on an earlier run, is the server for sure.
    if (_candidate && _account.GetServer() == _server) _candidate = false;
    if (c.consentGiven && _account.GetConsent() != OnlineAccount::Consent::Yes) {
        _account.SetConsent(OnlineAccount::Consent::Yes);
        Save();
    }
    if (c.settle) Settle(8.0, nullptr);
}

void OnlineService::OnDestroy() {
    if (IsInstance()) HttpClient::Shutdown();
}

void OnlineService::Update() {
    if (_server.empty()) return;
    HttpClient::Poll();
    Step();
}

OnlineService::Status OnlineService::GetStatus() const {
    if (_server.empty() || (_candidate && !_reachedOnce)) return Status::Off;
    if (_account.GetConsent() == OnlineAccount::Consent::No) return Status::Off;
    if (_healthy) return Status::Online;
    return _healthBackoff.Failures() > 0 ? Status::Offline : Status::Connecting;
}

bool OnlineService::IsAskingConsent() const {
    return !_server.empty() && _reachedOnce && _account.GetConsent() == OnlineAccount::Consent::Unasked;
}

void OnlineService::AnswerConsent(bool yes, const std::string& name) {
    _account.SetConsent(yes ? OnlineAccount::Consent::Yes : OnlineAccount::Consent::No);
    if (yes && !name.empty()) {
        _account.SetName(name);
        _account.SetNameSent(false);
    }
    if (yes && _candidate) _candidate = false;
    Save();
    TraceOnline("consent", {{"yes", yes}});
}

void OnlineService::SetName(const std::string& name) {
    if (name.empty() || name.size() > OnlineApi::MaxNameBytes) return;
    _account.SetName(name);
    _account.SetNameSent(false);
    Save();
}

void OnlineService::TurnOff() {
    _account.SetConsent(OnlineAccount::Consent::No);
    Save();
    for (uint64_t* id : {&_accountRequest, &_nameRequest, &_ticketRequest, &_sendRequest}) {
        HttpClient::Cancel(*id);
        *id = 0;
    }
    _sending = 0;
    TraceOnline("off");
}

void OnlineService::DeleteAccount(std::function<void(bool)> done) {
    if (!HasAccount()) {
        _account.ForgetAccount();
        _account.SetConsent(OnlineAccount::Consent::No);
        _outbox.Clear();
        Save();
        if (done) done(true);
        return;
    }
    HttpClient::Send(OnlineApi::DeletePlayer(_server, _account.GetToken()),
                     [this, done = std::move(done)](const HttpResponse& r) {
                         // Gone already (404) is as good as deleted now.
                         const bool deleted = r.ok() || r.status == 404 || r.status == 401;
                         if (deleted) {
                             _account.ForgetAccount();
                             _account.SetConsent(OnlineAccount::Consent::No);
                             _outbox.Clear();
                             Save();
                         }
                         TraceOnline("deleted", {{"ok", deleted}});
                         if (done) done(deleted);
                     });
}

std::optional<Ticket> OnlineService::TakeTicket(const std::string& kind) {
    if (!IsEnabled() || !HasAccount()) return std::nullopt;
    Ticket t;
    if (!_account.TakeTicket(kind, NowMs(), t)) {
        Save();
        return std::nullopt;
    }
    Save();
    TraceOnline("ticket", {{"board", t.board}, {"seed", t.seed}});
    return t;
}

int OnlineService::CountTickets(const std::string& kind) const {
    return _account.CountTickets(kind, NowMs());
}

int64_t OnlineService::QueueRound(const Ticket& ticket, std::string log, int32_t score, int32_t bestCombo,
                                  int32_t bombs) {
    QueuedRound q;
    q.ticket = ticket.id;
    q.board = ticket.board;
    q.log = std::move(log);
    q.score = score;
    q.bestCombo = bestCombo;
    q.bombs = bombs;
    q.finished = NowMs() / 1000;
    const int64_t local = _outbox.Add(std::move(q));
    if (local == 0) return 0;
    if (OnlineAccount::IsKind(ticket.board, "daily")) {
        _account.RecordDaily(ticket.board, score);
        Save();
    }
    _answers[local] = RoundState{RoundState::Kind::Queued, 0, 0, score, ""};
    s_lastQueued = local;
    // A round just played goes now (after a look whether the server is back), whatever the schedule of
    // earlier failures says.
    _sendBackoff.Succeeded();
    if (!_healthy && !_healthRequest) _healthBackoff.Succeeded();
    TraceOnline("queued", {{"local", local}, {"board", ticket.board}, {"score", score}});
    return local;
}

OnlineService::RoundState OnlineService::GetRoundState(int64_t local) const {
    if (auto it = _answers.find(local); it != _answers.end()) return it->second;
    if (_outbox.IsQueued(local)) return RoundState{RoundState::Kind::Queued, 0, 0, 0, ""};
    return {};
}

void OnlineService::Step() {
    const double now = WallClock();
    // A player who said no is not even asked about: nothing goes out.
    if (_account.GetConsent() == OnlineAccount::Consent::No) return;
    if (!_healthy) {
        Probe(now);
        return;
    }
    if (!IsEnabled()) return;
    if (!HasAccount()) {
        MakeAccount(now);
        return;
    }
    SendName(now);
    FetchTickets(now);
    SendNext(now);
}

void OnlineService::Unreachable(double now) {
    if (_healthy) TraceOnline("offline");
    _healthy = false;
    _healthBackoff.Failed(now);
}

void OnlineService::Probe(double now) {
    if (_healthRequest || !_healthBackoff.Ready(now)) return;
    _healthRequest = HttpClient::Send(OnlineApi::Health(_server), [this](const HttpResponse& r) {
        _healthRequest = 0;
        const double t = WallClock();
        if (r.ok() && OnlineApi::ReadHealth(r.body)) {
            _healthy = true;
            _reachedOnce = true;
            _healthBackoff.Succeeded();
            TraceOnline("online");
        } else {
            _healthBackoff.Failed(t, r.retryAfter);
        }
    });
}

void OnlineService::MakeAccount(double now) {
    if (_accountRequest || !_accountBackoff.Ready(now)) return;
    _accountRequest = HttpClient::Send(OnlineApi::CreatePlayer(_server), [this](const HttpResponse& r) {
        _accountRequest = 0;
        const double t = WallClock();
        auto account = r.ok() ? OnlineApi::ReadPlayer(r.body) : std::nullopt;
        if (!account) {
            _accountBackoff.Failed(t, r.retryAfter);
            if (r.status == 0 || r.status >= 500) Unreachable(t);
            return;
        }
        _accountBackoff.Succeeded();
        _account.SetAccount(_server, account->player, account->token);
        Save();
        TraceOnline("account");
    });
}

void OnlineService::SendName(double now) {
    if (_nameRequest || _account.IsNameSent() || _account.GetName().empty() || !_accountBackoff.Ready(now))
        return;
    _nameRequest = HttpClient::Send(
        OnlineApi::Rename(_server, _account.GetToken(), _account.GetName()), [this](const HttpResponse& r) {
            _nameRequest = 0;
            const double t = WallClock();
            if (r.ok() || (r.status >= 400 && r.status < 500 && r.status != 429 && r.status != 401)) {
                // A name the server turns down is not tried again: the
                // player picks another in the option screen.
                _account.SetNameSent(true);
                Save();
                TraceOnline("name", {{"ok", r.ok()}});
                return;
            }
            if (r.status == 401) {
                _account.ForgetAccount();
                Save();
            }
            _accountBackoff.Failed(t, r.retryAfter);
        });
}

void OnlineService::FetchTickets(double now) {
    if (_ticketRequest || !_ticketBackoff.Ready(now)) return;
    const char* kind = nullptr;
    if (CountTickets("all") < TicketsAhead)
        kind = "all";
    else if (CountTickets("daily") < 1)
        kind = "daily";
    if (!kind) return;
    _ticketRequest = HttpClient::Send(OnlineApi::NewTicket(_server, _account.GetToken(), kind),
                                      [this](const HttpResponse& r) {
                                          _ticketRequest = 0;
                                          const double t = WallClock();
                                          auto ticket = r.ok() ? OnlineApi::ReadTicket(r.body) : std::nullopt;
                                          if (!ticket) {
                                              if (r.status == 401) {
                                                  _account.ForgetAccount();
                                                  Save();
                                              }
                                              _ticketBackoff.Failed(t, r.retryAfter);
                                              if (r.status == 0 || r.status >= 500) Unreachable(t);
                                              return;
                                          }
                                          _ticketBackoff.Succeeded();
                                          _account.AddTicket(*ticket);
                                          Save();
                                      });
}

void OnlineService::SendNext(double now) {
    if (_sendRequest || _outbox.GetRounds().empty() || !_sendBackoff.Ready(now)) return;
    const QueuedRound& q = _outbox.GetRounds().front();
    _sending = q.local;
    _outbox.CountTry(q.local);
    _sendRequest = HttpClient::Send(
        OnlineApi::SubmitRound(_server, _account.GetToken(), q), [this](const HttpResponse& r) {
            _sendRequest = 0;
            const int64_t local = std::exchange(_sending, 0);
            const double t = WallClock();
            auto answer = r.ok() ? OnlineApi::ReadRound(r.body) : std::nullopt;
            if (answer) {
                RoundState s;
                s.kind = answer->status == "accepted"  ? RoundState::Kind::Accepted
                         : answer->status == "pending" ? RoundState::Kind::Pending
                                                       : RoundState::Kind::Rejected;
                s.round = answer->round;
                s.rank = answer->rank;
                s.score = answer->score;
                s.reason = answer->reason;
                _answers[local] = s;
                _outbox.Remove(local);
                _sendBackoff.Succeeded();
                TraceOnline("sent", {{"local", local},
                                     {"status", answer->status},
                                     {"round", answer->round},
                                     {"rank", answer->rank},
                                     {"score", answer->score}});
                return;
            }
            // A verdict without a body we can read, or a refusal the server will give again: the round
            // cannot be sent as it is, so it leaves the queue with the reason.
            if (r.status >= 400 && r.status < 500 && r.status != 429 && r.status != 401 && r.status != 408) {
                RoundState s;
                s.kind = RoundState::Kind::Rejected;
                auto refusal = OnlineApi::ReadRound(r.body);
                s.reason = refusal && !refusal->reason.empty() ? refusal->reason
                                                               : "refused (" + std::to_string(r.status) + ")";
                _answers[local] = s;
                _outbox.Remove(local);
                TraceOnline("refused", {{"local", local}, {"status", r.status}});
                return;
            }
            if (r.status == 401) {
                _account.ForgetAccount();
                Save();
            }
            _sendBackoff.Failed(t, r.retryAfter);
            if (r.status == 0 || r.status >= 500) Unreachable(t);
            TraceOnline("retry", {{"local", local}, {"status", r.status}});
        });
}

uint64_t OnlineService::FetchTop(const std::string& board, int limit, const std::string& after,
                                 PageDone done) {
    if (_server.empty() || !OnlineApi::IsBoardId(board)) {
        if (done) done(std::nullopt);
        return 0;
    }
    return HttpClient::Send(OnlineApi::Top(_server, board, limit, after),
                            [done = std::move(done)](const HttpResponse& r) {
                                if (done) done(r.ok() ? OnlineApi::ReadBoard(r.body) : std::nullopt);
                            });
}

uint64_t OnlineService::FetchAroundMe(const std::string& board, PageDone done) {
    if (!HasAccount() || !OnlineApi::IsBoardId(board)) {
        if (done) done(std::nullopt);
        return 0;
    }
    return HttpClient::Send(OnlineApi::AroundMe(_server, _account.GetToken(), board, NeighbourSpan),
                            [done = std::move(done)](const HttpResponse& r) {
                                if (done) done(r.ok() ? OnlineApi::ReadBoard(r.body) : std::nullopt);
                            });
}

uint64_t OnlineService::FetchDaily(std::function<void(std::optional<OnlineApi::DailyBoard>)> done) {
    if (_server.empty()) {
        if (done) done(std::nullopt);
        return 0;
    }
    return HttpClient::Send(OnlineApi::Daily(_server), [this, done = std::move(done)](const HttpResponse& r) {
        auto daily = r.ok() ? OnlineApi::ReadDaily(r.body) : std::nullopt;
        if (daily) {
            _daily = *daily;
            if (daily->now > 0) {
                using namespace std::chrono;
                const int64_t local =
                    duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
                _clockOffsetMs = daily->now - local;
            }
        }
        if (done) done(daily);
    });
}

uint64_t OnlineService::FetchLog(int64_t round, std::function<void(std::optional<std::string>)> done) {
    if (_server.empty() || round <= 0) {
        if (done) done(std::nullopt);
        return 0;
    }
    return HttpClient::Send(OnlineApi::RoundLog(_server, round),
                            [done = std::move(done)](const HttpResponse& r) {
                                if (done) done(r.ok() ? OnlineApi::ReadLog(r.body) : std::nullopt);
                            });
}

int64_t OnlineService::GetDailySecondsLeft() const {
    if (_daily.closes <= 0) return 0;
    return std::max<int64_t>(0, (_daily.closes - NowMs()) / 1000);
}

bool OnlineService::IsIdle() const {
    if (_server.empty()) return true;
    if (_healthRequest || _accountRequest || _nameRequest || _ticketRequest || _sendRequest) return false;
    if (!_healthy) return true;  // nothing more to do until the server answers again
    if (!IsEnabled()) return true;
    return HasAccount() && CountTickets("all") >= TicketsAhead && CountTickets("daily") >= 1 &&
           (_outbox.GetRounds().empty() || !_sendBackoff.Ready(WallClock()));
}

void OnlineService::Settle(double seconds, const std::function<bool()>& ready) {
    if (_server.empty()) return;
    const double end = WallClock() + seconds;
    while (WallClock() < end) {
        HttpClient::Poll();
        Step();
        if (IsIdle() || (ready && ready())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
