#include "server/ServerOptions.h"

#include <charconv>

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
  --port-file FILE       write the port listened on to FILE
  --help                 this text
)";
}

std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "--help" || a == "-h") {
            error.clear();
            return std::nullopt;
        } else if (a == "--listen")
            ok = value(o.listen);
        else if (a == "--data")
            ok = value(o.data);
        else if (a == "--database")
            ok = value(o.database);
        else if (a == "--rank-cache")
            ok = value(o.rankCache);
        else if (a == "--secret-file")
            ok = value(o.secretFile);
        else if (a == "--port-file")
            ok = value(o.portFile);
        else if (a == "--workers")
            ok = value(v) && Int(v, o.workers, 1, 1024);
        else if (a == "--threads")
            ok = value(v) && Int(v, o.threads, 1, 1024);
        else if (a == "--max-connections")
            ok = value(v) && Int(v, o.maxConnections, 1, 1000000);
        else if (a == "--header-timeout")
            ok = value(v) && Int(v, o.headerTimeoutMs, 10, 3600000);
        else if (a == "--body-timeout")
            ok = value(v) && Int(v, o.bodyTimeoutMs, 10, 3600000);
        else if (a == "--verify-wait")
            ok = value(v) && Int(v, o.verifyWaitMs, 0, 60000);
        else if (a == "--lease")
            ok = value(v) && Int(v, o.leaseMs, 100, 3600000);
        else if (a == "--ticket-hours")
            ok = value(v) && Int(v, o.ticketHours, 1, 24 * 365);
        else if (a == "--rate-address")
            ok = value(v) && Rate(v, o.addressRate, o.addressBurst);
        else if (a == "--rate-token")
            ok = value(v) && Rate(v, o.tokenRate, o.tokenBurst);
        else if (a == "--trust-proxy")
            o.trustProxy = true;
        else if (a == "--fsync-full")
            o.fullSync = true;
        else if (a == "--access-log")
            o.accessLog = true;
        else {
            error = "unknown option " + a + " (see --help)";
            return std::nullopt;
        }
        if (!ok) {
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
