#pragma once
// What this device keeps of the online boards, in "online.json" of the data folder: the player's answer
// to the question whether to send scores (asked once; a No is kept), the account made on the first Yes
// (the server it belongs to, its random id and bearer token, the chosen name), the tickets fetched ahead
// and today's best on the daily board. The file is read as outside input: a file too large or not this
// JSON leaves an empty record (and the question is asked again), a bad ticket alone is dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/Ticket.h"

class OnlineAccount {
public:
    static constexpr const char* FileName = "online.json";
    static constexpr std::size_t MaxFileSize = 64 * 1024;
    static constexpr int MaxTickets = 8;

    enum class Consent { Unasked, Yes, No };

    Consent GetConsent() const { return _consent; }
    void SetConsent(Consent c) { _consent = c; }
    // The account, when one was made on `server`; an account of another server does not count.
    bool HasAccountOn(const std::string& server) const {
        return !_token.empty() && !_player.empty() && _server == server;
    }
    void SetAccount(const std::string& server, const std::string& player, const std::string& token);
    // Forgets the account and its tickets (deleted, or turned down); the name stays for the next one.
    void ForgetAccount();
    const std::string& GetServer() const { return _server; }
    const std::string& GetPlayer() const { return _player; }
    const std::string& GetToken() const { return _token; }
    const std::string& GetName() const { return _name; }
    void SetName(const std::string& name) { _name = name; }
    bool IsNameSent() const { return _nameSent; }
    void SetNameSent(bool sent) { _nameSent = sent; }

    // Tickets kept for later rounds, oldest first.
    const std::vector<Ticket>& GetTickets() const { return _tickets; }
    void AddTicket(const Ticket& t);
    // Takes the oldest ticket for `kind` ("all", or "daily" for any daily board) that is still good at
    // `nowMs` (unix milliseconds); those run out are dropped on the way.
    bool TakeTicket(const std::string& kind, int64_t nowMs, Ticket& out);
    int CountTickets(const std::string& kind, int64_t nowMs) const;

    // The best score on the daily board named (0 when none was played there).
    int64_t GetDailyBest(const std::string& board) const { return board == _dailyBoard ? _dailyBest : 0; }
    void RecordDaily(const std::string& board, int64_t score);

    std::string ToJson() const;
    bool FromJson(std::string_view text);
    // Reads the file again (start-up, tests) and writes it (after every change).
    void Load();
    bool Save() const;
    static std::string Path();

    static bool IsKind(const std::string& board, const std::string& kind) {
        return kind == "daily" ? board.rfind("daily:", 0) == 0 : board == kind;
    }

private:
    Consent _consent = Consent::Unasked;
    std::string _server, _player, _token, _name;
    bool _nameSent = false;
    std::vector<Ticket> _tickets;
    std::string _dailyBoard;
    int64_t _dailyBest = 0;
};
