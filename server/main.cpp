// loopburst-server: the score server. See --help and docs/api.md.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "server/Api.h"
#include "server/Crypto.h"
#include "server/HttpServer.h"
#include "server/JsonLog.h"
#include "server/Metrics.h"
#include "server/PostgresStorage.h"
#include "server/Ranks.h"
#include "server/RedisRankCache.h"
#include "server/ReplayVerifier.h"
#include "server/SecretFile.h"
#include "server/ServerOptions.h"
#include "server/SqliteStorage.h"
#include "server/TicketSigner.h"
#include "server/TopCache.h"
#include "server/VerificationPool.h"

using namespace lbserver;
namespace net = boost::asio;

namespace {

int Cores() { return int(std::max(1u, std::thread::hardware_concurrency())); }

// Enough descriptors for the connection cap, as far as the hard limit allows.
void RaiseFileLimit(std::size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    rlim_t target = std::min<rlim_t>(limit.rlim_max, rlim_t(wanted));
    if (limit.rlim_cur < target) {
        limit.rlim_cur = target;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Run(const ServerOptions& o) {
    RaiseFileLimit(std::size_t(o.maxConnections) + 256);
    std::signal(SIGPIPE, SIG_IGN);
    const int threads = o.threads > 0 ? o.threads : Cores();
    const int workers = o.workers > 0 ? o.workers : Cores();

    int lockFd = -1;
    if (!o.data.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.data, ec);
        chmod(o.data.c_str(), 0700);
        if (o.database.empty()) {
            // One process per SQLite folder: its pending rounds are its own to resume at once.
            std::string lock = o.data + "/server.lock";
            lockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lockFd < 0 || flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
                JsonLog::Error("data folder in use", {{"data", o.data}, {"reason", std::strerror(errno)}});
                return 1;
            }
        }
    }

    std::unique_ptr<Storage> storage;
    if (!o.database.empty())
        storage = std::make_unique<PostgresStorage>(o.database, threads + workers + 2);
    else
        storage =
            std::make_unique<SqliteStorage>(o.data + "/loopburst.db", threads + workers + 2, o.fullSync);

    // The folder's lock is ours: rounds a killed predecessor held are free to take at once.
    if (o.database.empty()) storage->ReleaseLeases();

    std::string secret;
    if (!o.secretFile.empty())
        secret = SecretFile::LoadOrCreate(o.secretFile);
    else if (o.database.empty())
        secret = SecretFile::LoadOrCreate(o.data + "/secret");
    else
        secret = storage->SharedSecret(Crypto::Hex(Crypto::RandomBytes(32)));
    TicketSigner signer(secret);

    Metrics metrics;
    std::unique_ptr<RedisRankCache> cache;
    if (!o.rankCache.empty()) {
        cache = std::make_unique<RedisRankCache>(o.rankCache, *storage, metrics);
        cache->Start();
    }
    TopCache pages{std::chrono::milliseconds(o.topCacheMs)};
    Ranks ranks(*storage, cache.get(), &pages);
    ReplayVerifier verifier;
    VerificationPool::Settings settings;
    settings.workers = workers;
    settings.leaseMs = o.leaseMs;
    if (o.role == "verifier") settings.sweepMs = 100;  // the queue is all it has to go on
    VerificationPool pool(*storage, ranks, verifier, metrics, settings);

    net::io_context io(threads);
    Api api(io, o, *storage, ranks, pool, signer, metrics, pages);
    HttpServer::Limits limits;
    limits.maxConnections = std::size_t(o.maxConnections);
    limits.headerTimeout = std::chrono::milliseconds(o.headerTimeoutMs);
    limits.bodyTimeout = std::chrono::milliseconds(o.bodyTimeoutMs);
    auto colon = o.listen.rfind(':');
    if (colon == std::string::npos) {
        JsonLog::Error("bad --listen", {{"listen", o.listen}});
        return 2;
    }
    std::string host = o.listen.substr(0, colon);
    if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
    net::ip::tcp::endpoint at(net::ip::make_address(host.empty() ? "0.0.0.0" : host),
                              (unsigned short)std::stoi(o.listen.substr(colon + 1)));
    // A verifier copy listens nowhere.
    std::unique_ptr<HttpServer> http;
    if (o.role != "verifier") {
        http = std::make_unique<HttpServer>(
            io, at, limits, [&api](HttpServer::Request&& r, const std::string& peer, Api::Respond done) {
                api.Handle(std::move(r), peer, std::move(done));
            });
        metrics.Gauge("loopburst_http_connections", "Open client connections",
                      [&http] { return double(http->Connections()); });
        metrics.Gauge("loopburst_http_refused_total", "Connections refused at the cap",
                      [&http] { return double(http->Refused()); });
    }
    metrics.Gauge("loopburst_verify_queue", "Rounds waiting for a worker in this process",
                  [&pool] { return double(pool.Queued()); });
    if (cache)
        metrics.Gauge("loopburst_rank_cache_up", "Whether the rank cache answers (1) or not (0)",
                      [&cache] { return cache->Available() ? 1.0 : 0.0; });

    if (o.role != "api") pool.Start();
    if (http) http->Start();
    if (!o.portFile.empty()) {
        std::string temp = o.portFile + ".new";
        std::ofstream(temp) << (http ? http->Port() : 0) << "\n";
        std::rename(temp.c_str(), o.portFile.c_str());
    }
    JsonLog::Info("listening", {{"address", host},
                                {"port", http ? http->Port() : 0},
                                {"role", o.role},
                                {"storage", storage->Describe()},
                                {"rankCache", cache ? cache->Describe() : std::string()},
                                {"threads", threads},
                                {"workers", workers}});

    // SIGTERM: no new connections, requests in flight finish, then the workers, then exit 0.
    net::signal_set signals(io, SIGTERM, SIGINT);
    net::steady_timer drain(io);
    auto deadline = std::chrono::steady_clock::now();
    std::function<void()> waitForDrain = [&] {
        if (!http || http->Connections() == 0 || std::chrono::steady_clock::now() > deadline) {
            io.stop();
            return;
        }
        drain.expires_after(std::chrono::milliseconds(20));
        drain.async_wait([&](const boost::system::error_code&) { waitForDrain(); });
    };
    signals.async_wait([&](const boost::system::error_code& ec, int signal) {
        if (ec) return;
        JsonLog::Info("draining", {{"signal", signal}, {"connections", http ? http->Connections() : 0}});
        if (http) http->Stop();
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.verifyWaitMs + 5000);
        waitForDrain();
    });
    std::vector<std::thread> pool_threads;
    for (int i = 1; i < threads; ++i) pool_threads.emplace_back([&io] { io.run(); });
    io.run();
    for (auto& t : pool_threads) t.join();
    pool.Stop();
    if (cache) cache->Stop();
    JsonLog::Info("stopped", {{"pending", storage->PendingCount()}});
    if (lockFd >= 0) close(lockFd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ServerOptions::Parse(args, error);
    if (!options) {
        if (error.empty()) {
            std::cout << ServerOptions::Help();
            return 0;
        }
        std::cerr << "loopburst-server: " << error << "\n";
        return 2;
    }
    try {
        return Run(*options);
    } catch (const std::exception& e) {
        JsonLog::Error("cannot start", {{"reason", e.what()}});
        return 1;
    }
}
