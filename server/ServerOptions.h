#pragma once
// The command line of loopburst-server.
#include <optional>
#include <string>
#include <vector>

namespace lbserver {

class ServerOptions {
public:
    std::string listen = "127.0.0.1:8088";
    std::string data;       // folder of the SQLite file and the secret
    std::string database;   // postgresql://… (then --data is optional)
    std::string rankCache;  // redis://host:port or redis:///path/to/socket
    std::string secretFile;
    int workers = 0;  // verification threads; 0: one per core
    int threads = 0;  // HTTP threads; 0: one per core
    int maxConnections = 4096;
    int headerTimeoutMs = 10000;
    int bodyTimeoutMs = 10000;
    int verifyWaitMs = 2000;  // how long a submission waits for its verdict before answering 202
    int leaseMs = 10000;
    int ticketHours = 168;
    int topCacheMs = 250;  // how long a board's top page is served from memory; 0: never  // an "all"
                           // ticket's life; a daily one ends with its day (and a grace hour)
    double addressRate = 50, addressBurst = 200;
    double tokenRate = 10, tokenBurst = 60;
    bool trustProxy = false;  // take the client's address from X-Real-IP (behind nginx)
    bool fullSync = false;
    bool accessLog = false;
    std::string role = "all";  // "api": stores rounds and leaves them to the queue; "verifier": no HTTP
    std::string allowOrigin;   // a page's origin that may call the API from a browser ("*": any)
    std::string portFile;      // written with the port once listening (for --listen HOST:0)

    // The options, or nothing with `error` set (an empty error: --help was asked, `error` holds it).
    static std::optional<ServerOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Help();
};

}  // namespace lbserver
