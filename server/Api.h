#pragma once
// API v1: routes a request to its handler and answers in JSON (docs/api.md). It keeps no state of its
// own beyond the rate limiters' buckets: everything else is in the storage, so any number of copies
// serve the same players.
#include <boost/asio/io_context.hpp>
#include <functional>
#include <string>

#include "server/HttpServer.h"
#include "server/Metrics.h"
#include "server/Ranks.h"
#include "server/RateLimiter.h"
#include "server/ServerOptions.h"
#include "server/Storage.h"
#include "server/TicketSigner.h"
#include "server/TopCache.h"
#include "server/VerificationPool.h"

namespace lbserver {

class Api {
public:
    using Respond = std::function<void(HttpServer::Response&&)>;

    Api(boost::asio::io_context& io, const ServerOptions& options, Storage& storage, Ranks& ranks,
        VerificationPool& pool, const TicketSigner& signer, Metrics& metrics, TopCache& pages);
    void Handle(HttpServer::Request&& request, const std::string& peer, Respond respond);

    // JSON nested deeper than this is refused before it is parsed.
    static constexpr int MaxDepth = 8;
    static bool TooDeep(const std::string& body, int limit);

private:
    struct Call;
    void Route(Call& call);
    void Health(Call& call);
    void CreatePlayer(Call& call);
    void Me(Call& call);
    void Ticket(Call& call);
    void PostRound(Call& call);
    void GetRound(Call& call, const std::string& id, bool log);
    void Daily(Call& call);
    void Top(Call& call, const std::string& board);
    void Around(Call& call, const std::string& board);
    bool Authorize(Call& call);
    bool ReadJson(Call& call);
    void AnswerRound(Call& call, const Storage::Round& round);

    boost::asio::io_context& _io;
    const ServerOptions& _options;
    Storage& _storage;
    Ranks& _ranks;
    VerificationPool& _pool;
    const TicketSigner& _signer;
    Metrics& _metrics;
    TopCache& _pages;
    RateLimiter _byAddress;
    RateLimiter _byToken;
    RateLimiter _newPlayers;
};

}  // namespace lbserver
