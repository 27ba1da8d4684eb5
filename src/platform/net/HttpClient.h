#pragma once
// HTTP for the game, never on the frame's time. Send queues a request and returns at once; the desktop
// runs it on a worker thread of its own (libcurl, HttpClient.cpp), the page through the browser
// (HttpClient_web.cpp). Finished requests wait until Poll, which the game calls once a frame on the main
// thread: every callback runs there, so game code needs no locks.
//
// Every request has a time limit (its own or DefaultTimeoutMs) and an answer bounded to MaxResponseBytes;
// a request that goes past either, finds no server, or is refused ends with status 0 and a reason. Every
// status the server sends (200, 404, 500...) comes back as it is with its body: judging an answer is the
// caller's part.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method = "GET";  // GET, POST, PUT, DELETE
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int timeoutMs = 0;  // 0: DefaultTimeoutMs
};

struct HttpResponse {
    int status = 0;  // the HTTP status, or 0 when no whole answer came (error says why)
    std::string body;
    std::string error;
    double seconds = 0.0;     // from Send to the answer
    double retryAfter = 0.0;  // the server's Retry-After in seconds (0: none given)
    bool ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    static constexpr int DefaultTimeoutMs = 8000;
    static constexpr int ConnectTimeoutMs = 4000;
    static constexpr std::size_t MaxResponseBytes = 1024 * 1024;
    // Requests allowed in flight at once; Send refuses more (status 0, "too many requests").
    static constexpr int MaxInFlight = 16;

    // Queues the request; `done` runs on the main thread inside a later Poll. Returns the request's id
    // (never 0). A refused request (bad URL, too many in flight) still answers, in the next Poll.
    static uint64_t Send(HttpRequest request, Callback done);
    // Forgets a request: its callback will not run. Unknown or finished ids are ignored.
    static void Cancel(uint64_t id);
    // Runs the callbacks of every request finished since the last Poll. Never waits.
    static void Poll();
    // Requests sent whose callbacks have not run yet.
    static int Pending();
    // Cancels everything and stops the worker (end of the run; the next Send starts it again).
    static void Shutdown();

    // Caps every request's time limit at `ms` (0: no cap), so that tests of what a silent server does
    // finish in a moment.
    static void SetTimeoutCap(int ms);
    static int TimeLimitOf(const HttpRequest& request);

    // Lock-step (repeatable headless runs against a server, for tests and screenshots): every Poll first
    // waits until each request sent so far has its answer (or its time ran out), so a request sent in one
    // frame is always answered in the next. Off unless asked; a page cannot wait and ignores it.
    static void SetLockstep(bool on);

    // The page's own origin ("https://host:port"), or "" outside a page.
    static std::string PageOrigin();
};
