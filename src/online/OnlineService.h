#pragma once
// The game's side of the online boards, kept for the whole run. With no server (none given, or on a page
// whose own address does not answer as one) it does nothing at all and the game plays offline as before.
// With one, once the player has said yes, it makes the account, keeps a few tickets ahead, sends finished
// ranked rounds from the outbox with backoff, and reads boards and replays for the ranking screen.
//
// Nothing here waits: every request goes through HttpClient and is answered in a later frame; each
// activity (health, account, name, tickets, the outbox) has one request at most in flight and its own
// Backoff. The clock of the backoff is the wall clock, so a headless run's fast frames do not hurry it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "online/BoardPage.h"
#include "online/OnlineAccount.h"
#include "online/OnlineApi.h"
#include "online/RoundOutbox.h"
#include "online/Ticket.h"
#include "platform/net/Backoff.h"
#include "services/SingletonComponent.h"

class OnlineService final : public SingletonComponent<OnlineService> {
public:
    static constexpr int TicketsAhead = 3;
    static constexpr int NeighbourSpan = 2;

    enum class Status {
        Off,         // no server, or the player said no
        Connecting,  // asking the server
        Online,
        Offline,  // the server did not answer; the game plays on and sends later
    };
    // Where a finished ranked round is.
    struct RoundState {
        enum class Kind { None, Queued, Accepted, Pending, Rejected };
        Kind kind = Kind::None;
        int64_t round = 0;  // the server's id, once answered
        int64_t rank = 0;
        int64_t score = 0;
        std::string reason;
    };

    // Where the server is, given once at start-up (before the first frame): `server` from the command line
    // or the configuration; `consentGiven` when the command line named it (that counts as the player's
    // yes); `candidate` when the address is only a guess (the page's own origin), taken once it answers;
    // `settleAtStart` to fetch the account and tickets as the service starts, before any round (headless).
    static void Configure(const std::string& server, bool consentGiven, bool candidate,
                          bool settleAtStart = false);
    // The run's settings back to none (tests).
    static void ResetConfiguration();

    Status GetStatus() const;
    const std::string& GetServer() const { return _server; }
    // A server is set and, when it was only the page's guess, has answered as one.
    bool IsServerKnown() const { return !_server.empty() && (!_candidate || _reachedOnce); }
    bool IsEnabled() const {
        return !_server.empty() && _account.GetConsent() == OnlineAccount::Consent::Yes;
    }
    bool HasAccount() const { return _account.HasAccountOn(_server); }
    const OnlineAccount& GetAccount() const { return _account; }
    // True while the question should be put: a server answered and the player has not been asked.
    bool IsAskingConsent() const;
    // The player's answer. Yes makes the account (with `name`, which may follow later through SetName).
    void AnswerConsent(bool yes, const std::string& name = "");
    void SetName(const std::string& name);
    // Stops sending (the option screen); the account stays unless deleted.
    void TurnOff();
    // Deletes the online account on the server, then here. `done(true)` once the server confirmed.
    void DeleteAccount(std::function<void(bool)> done);

    // A ticket for the next round of `kind` ("all" or "daily"), or none: that round is not ranked.
    std::optional<Ticket> TakeTicket(const std::string& kind);
    int CountTickets(const std::string& kind) const;
    // Queues a finished ranked round and starts sending it; returns its local number (0: not queued).
    int64_t QueueRound(const Ticket& ticket, std::string log, int32_t score, int32_t bestCombo,
                       int32_t bombs);
    RoundState GetRoundState(int64_t local) const;
    // The server's answer for a round, once it came (null before); no copy.
    const RoundState* FindRoundState(int64_t local) const {
        auto it = _answers.find(local);
        return it == _answers.end() ? nullptr : &it->second;
    }
    const RoundOutbox& GetOutbox() const { return _outbox; }

    // Reads for the ranking screen; each answers once, in a later frame. A failed read gives nothing.
    using PageDone = std::function<void(std::optional<BoardPage>)>;
    uint64_t FetchTop(const std::string& board, int limit, const std::string& after, PageDone done);
    uint64_t FetchAroundMe(const std::string& board, PageDone done);
    uint64_t FetchDaily(std::function<void(std::optional<OnlineApi::DailyBoard>)> done);
    uint64_t FetchLog(int64_t round, std::function<void(std::optional<std::string>)> done);
    // The daily board as last read, and the time left on it in seconds (0 when not known).
    const OnlineApi::DailyBoard& GetDaily() const { return _daily; }
    int64_t GetDailySecondsLeft() const;
    // The unix time in milliseconds, as the server counts it (this device's clock, set right by the
    // server's time once known).
    int64_t NowMs() const;

    // Runs the online work without frames until `ready()` or `seconds` of wall time have passed: a
    // headless run uses it before its first frame (to hold a ticket) and after its last (to send).
    void Settle(double seconds, const std::function<bool()>& ready);
    // Nothing in flight and nothing more to do now.
    bool IsIdle() const;

    // The round just finished, for the result screen (0: none was ranked).
    static int64_t LastQueued() { return s_lastQueued; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Step();
    void Probe(double now);
    void MakeAccount(double now);
    void SendName(double now);
    void FetchTickets(double now);
    void SendNext(double now);
    void Unreachable(double now);
    void Save() { _account.Save(); }
    static double WallClock();

    std::string _server;
    bool _candidate = false;
    bool _healthy = false;
    bool _reachedOnce = false;
    OnlineAccount _account;
    RoundOutbox _outbox;
    std::map<int64_t, RoundState> _answers;
    OnlineApi::DailyBoard _daily;
    int64_t _clockOffsetMs = 0;

    Backoff _healthBackoff, _accountBackoff, _ticketBackoff, _sendBackoff;
    uint64_t _healthRequest = 0, _accountRequest = 0, _nameRequest = 0, _ticketRequest = 0, _sendRequest = 0;
    int64_t _sending = 0;  // the local number of the round in flight

    static inline int64_t s_lastQueued = 0;
};
