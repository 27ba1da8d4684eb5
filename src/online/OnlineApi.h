#pragma once
// The score server's API, version 1, on the client's side: the request for each call and a reader for
// each answer. Answers are outside input: a reader takes any text, and gives nothing back for what is not
// the answer it expects (wrong JSON, missing fields, values out of range), never a half-read value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "online/BoardPage.h"
#include "online/QueuedRound.h"
#include "online/Ticket.h"
#include "platform/net/HttpClient.h"

class OnlineApi {
public:
    static constexpr std::size_t MaxNameBytes = 64;  // 16 characters of up to four bytes

    static HttpRequest Health(const std::string& server);
    static HttpRequest CreatePlayer(const std::string& server);
    static HttpRequest Rename(const std::string& server, const std::string& token, const std::string& name);
    static HttpRequest DeletePlayer(const std::string& server, const std::string& token);
    // `kind`: "all" or "daily".
    static HttpRequest NewTicket(const std::string& server, const std::string& token,
                                 const std::string& kind);
    static HttpRequest SubmitRound(const std::string& server, const std::string& token, const QueuedRound& r);
    static HttpRequest RoundLog(const std::string& server, int64_t round);
    static HttpRequest Top(const std::string& server, const std::string& board, int limit,
                           const std::string& after);
    static HttpRequest AroundMe(const std::string& server, const std::string& token, const std::string& board,
                                int span);
    static HttpRequest Daily(const std::string& server);

    static bool ReadHealth(std::string_view body);
    struct Account {
        std::string player;
        std::string token;
    };
    static std::optional<Account> ReadPlayer(std::string_view body);
    static std::optional<Ticket> ReadTicket(std::string_view body);
    struct RoundAnswer {
        int64_t round = 0;
        std::string status;  // "accepted", "pending" or "rejected"
        int64_t score = 0;
        int64_t rank = 0;  // 0: not known (yet)
        std::string reason;
    };
    static std::optional<RoundAnswer> ReadRound(std::string_view body);
    static std::optional<BoardPage> ReadBoard(std::string_view body);
    struct DailyBoard {
        std::string board;  // "daily:YYYY-MM-DD"
        int64_t opens = 0;  // unix milliseconds
        int64_t closes = 0;
        int64_t now = 0;  // the server's clock
    };
    static std::optional<DailyBoard> ReadDaily(std::string_view body);
    // The round log of a replay: the binary log, sent as it is or as {"log": BASE64}.
    static std::optional<std::string> ReadLog(std::string_view body);

    // The boards of the day and of the ISO week (UTC) holding `unixMs`: "daily:2027-01-04",
    // "weekly:2027-W01".
    static std::string DailyBoardAt(int64_t unixMs);
    static std::string WeeklyBoardAt(int64_t unixMs);
    // "daily:2027-01-04" and the like, safe to put in a path.
    static bool IsBoardId(std::string_view board);
};
