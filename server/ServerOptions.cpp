#include "server/ServerOptions.h"

#include <charconv>
#include <functional>
#include <map>

namespace lbserver {

namespace {

bool Int(const std::string& s, int& out, int min, int max) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

bool Rate(const std::string& s, double& rate, double& burst) {
    if (s == "off") {
        rate = 0;
        return true;
    }
    auto slash = s.find('/');
    int r = 0, b = 0;
    if (!Int(s.substr(0, slash), r, 1, 1000000)) return false;
    if (slash == std::string::npos)
        b = r * 4;
    else if (!Int(s.substr(slash + 1), b, 1, 10000000))
        return false;
    rate = r;
    burst = b;
    return true;
}

}  // namespace

std::string ServerOptions::Help() {
    return R"(Usage: loopburst-server [OPTIONS]
The LoopBurst score server: players, tickets, rounds verified by replaying them, boards.

  --listen HOST:PORT     where to listen (default 127.0.0.1:8088; port 0 picks a free one)
  --data DIR             data folder: the SQLite database and the secret (made at first start)
  --database URL         postgresql://... : keep everything in PostgreSQL instead of SQLite
  --rank-cache URL       redis://HOST:PORT or redis:///PATH/TO/SOCKET : Redis as a rank cache
  --secret-file FILE     the secret (made there when missing); copies that share it share tickets
  --workers N            verification threads (default: one per core)
  --threads N            HTTP threads (default: one per core)
  --max-connections N    open connections at most (default 4096)
  --header-timeout MS    time for a request's header, and an idle connection's life (default 10000)
  --body-timeout MS      time for a request's body (default 10000)
  --verify-wait MS       how long a submission waits for its verdict before 202 (default 2000)
  --lease MS             how long a claimed pending round is kept from other workers (default 10000)
  --ticket-hours N       how long an "all" ticket may be used (default 168)
  --top-cache MS         serve a board's top pages from memory for MS (default 250; 0: never)
  --rate-address R[/B]   requests a second per address, B at once (default 50/200; "off")
  --rate-token R[/B]     requests a second per player token (default 10/60; "off")
  --trust-proxy          the client's address is the X-Real-IP header (behind nginx)
  --fsync-full           SQLite fsyncs every commit (survives power loss, not only a crash)
  --access-log           log every request
  --role ROLE            all (default); api: answers requests and leaves verification to the queue
                         (a round is answered 202); verifier: no HTTP, only takes queued rounds
  --allow-origin ORIGIN  let a page from ORIGIN (or "*") call the API from a browser (CORS)
  --port-file FILE       write the port listened on to FILE
  --help                 this text
)";
}

std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    ServerOptions o;
    using Read = std::function<bool(const std::string&)>;
    auto text = [](std::string& out) -> Read {
        return [&out](const std::string& v) { return out = v, true; };
    };
    auto number = [](int& out, int min, int max) -> Read {
        return [&out, min, max](const std::string& v) { return Int(v, out, min, max); };
    };
    auto rate = [](double& r, double& b) -> Read {
        return [&r, &b](const std::string& v) { return Rate(v, r, b); };
    };
    const std::map<std::string, Read> withValue = {
        {"--listen", text(o.listen)},
        {"--data", text(o.data)},
        {"--database", text(o.database)},
        {"--rank-cache", text(o.rankCache)},
        {"--secret-file", text(o.secretFile)},
        {"--port-file", text(o.portFile)},
        {"--allow-origin", text(o.allowOrigin)},
        {"--role",
         [&o](const std::string& v) {
             o.role = v;
             return v == "all" || v == "api" || v == "verifier";
         }},
        {"--workers", number(o.workers, 1, 1024)},
        {"--threads", number(o.threads, 1, 1024)},
        {"--max-connections", number(o.maxConnections, 1, 1000000)},
        {"--header-timeout", number(o.headerTimeoutMs, 10, 3600000)},
        {"--body-timeout", number(o.bodyTimeoutMs, 10, 3600000)},
        {"--verify-wait", number(o.verifyWaitMs, 0, 60000)},
        {"--lease", number(o.leaseMs, 100, 3600000)},
        {"--ticket-hours", number(o.ticketHours, 1, 24 * 365)},
        {"--top-cache", number(o.topCacheMs, 0, 60000)},
        {"--rate-address", rate(o.addressRate, o.addressBurst)},
        {"--rate-token", rate(o.tokenRate, o.tokenBurst)},
    };
    const std::map<std::string, bool*> flags = {
        {"--trust-proxy", &o.trustProxy}, {"--fsync-full", &o.fullSync}, {"--access-log", &o.accessLog}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            error.clear();
            return std::nullopt;
        }
        if (auto f = flags.find(a); f != flags.end()) {
            *f->second = true;
            continue;
        }
        auto w = withValue.find(a);
        if (w == withValue.end()) {
            error = "unknown option " + a + " (see --help)";
            return std::nullopt;
        }
        if (i + 1 >= args.size() || !w->second(args[++i])) {
            error = "bad or missing value for " + a + " (see --help)";
            return std::nullopt;
        }
    }
    if (o.data.empty() && o.database.empty()) {
        error = "give --data DIR (SQLite) or --database postgresql://... (see --help)";
        return std::nullopt;
    }
    if (!o.database.empty() && o.database.rfind("postgresql://", 0) != 0 &&
        o.database.rfind("postgres://", 0) != 0) {
        error = "--database takes a postgresql:// address";
        return std::nullopt;
    }
    if (!o.rankCache.empty() && o.rankCache.rfind("redis://", 0) != 0) {
        error = "--rank-cache takes a redis:// address";
        return std::nullopt;
    }
    return o;
}

}  // namespace lbserver
