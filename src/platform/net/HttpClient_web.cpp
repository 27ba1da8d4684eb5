#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/net/HttpClient.h"

// The page's requests go through the browser (emscripten's fetch, an XMLHttpRequest underneath). The
// browser calls back between frames on the page's one thread; answers are still held until Poll, so the
// game sees them at the same point of a frame as on the desktop.
namespace {
int g_timeoutCap = 0;

double Clock() { return emscripten_get_now() / 1000.0; }

struct Flight {
    uint64_t id = 0;
    double started = 0.0;
    std::string method;
    std::string body;
    std::vector<std::string> headerText;  // names and values, kept alive for the browser's copy
    std::vector<const char*> headers;
};

struct State {
    std::map<uint64_t, HttpClient::Callback> waiting;
    std::vector<std::pair<uint64_t, HttpResponse>> finished;
    std::map<emscripten_fetch_t*, std::unique_ptr<Flight>> flights;
    uint64_t nextId = 1;
};
State& S() {
    static State s;
    return s;
}

void Done(emscripten_fetch_t* fetch) {
    State& s = S();
    auto it = s.flights.find(fetch);
    if (it != s.flights.end()) {
        HttpResponse r;
        r.seconds = Clock() - it->second->started;
        r.status = fetch->status;
        if (r.status > 0 && fetch->data && fetch->numBytes > 0) {
            if (fetch->numBytes > HttpClient::MaxResponseBytes) {
                r.status = 0;
                r.error = "the answer is too large";
            } else {
                r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            }
        }
        if (r.status == 0 && r.error.empty()) r.error = "no answer (offline, refused or timed out)";
        s.finished.emplace_back(it->second->id, std::move(r));
        s.flights.erase(it);
    }
    emscripten_fetch_close(fetch);
}
}  // namespace

uint64_t HttpClient::Send(HttpRequest request, Callback done) {
    State& s = S();
    const uint64_t id = s.nextId++;
    s.waiting.emplace(id, std::move(done));
    auto refuse = [&](const char* why) {
        HttpResponse r;
        r.error = why;
        s.finished.emplace_back(id, std::move(r));
        return id;
    };
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0)
        return refuse("not an http or https address");
    if (static_cast<int>(s.waiting.size()) > MaxInFlight) return refuse("too many requests");
    if (request.method.size() >= sizeof(emscripten_fetch_attr_t::requestMethod))
        return refuse("unknown method");

    auto flight = std::make_unique<Flight>();
    flight->id = id;
    flight->started = Clock();
    flight->body = std::move(request.body);
    for (auto& [name, value] : request.headers) {
        flight->headerText.push_back(name);
        flight->headerText.push_back(value);
    }
    for (const std::string& t : flight->headerText) flight->headers.push_back(t.c_str());
    flight->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, request.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(TimeLimitOf(request));
    attr.onsuccess = &Done;
    attr.onerror = &Done;
    attr.requestHeaders = flight->headers.data();
    if (!flight->body.empty()) {
        attr.requestData = flight->body.data();
        attr.requestDataSize = flight->body.size();
    }
    // The browser answers from its event loop, never inside this call, so the flight is filed after it.
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!fetch) return refuse("the browser refused the request");
    s.flights.emplace(fetch, std::move(flight));
    return id;
}

void HttpClient::Cancel(uint64_t id) { S().waiting.erase(id); }

void HttpClient::Poll() {
    State& s = S();
    auto finished = std::exchange(s.finished, {});
    for (auto& [id, response] : finished) {
        auto it = s.waiting.find(id);
        if (it == s.waiting.end()) continue;
        Callback done = std::move(it->second);
        s.waiting.erase(it);
        if (done) done(response);
    }
}

int HttpClient::Pending() { return static_cast<int>(S().waiting.size()); }

void HttpClient::Shutdown() {
    State& s = S();
    s.waiting.clear();
    s.finished.clear();
}

std::string HttpClient::PageOrigin() {
    char buffer[512] = {};
    EM_ASM(
        {
            var o = (typeof location != "undefined" && location.origin) ? location.origin : "";
            stringToUTF8(o, $0, $1);
        },
        buffer, sizeof buffer);
    std::string origin = buffer;
    if (origin == "null") return "";  // a file:// page has no origin to ask
    return origin;
}

void HttpClient::SetTimeoutCap(int ms) { g_timeoutCap = ms > 0 ? ms : 0; }

int HttpClient::TimeLimitOf(const HttpRequest& request) {
    const int limit = request.timeoutMs > 0 ? request.timeoutMs : DefaultTimeoutMs;
    return g_timeoutCap > 0 && g_timeoutCap < limit ? g_timeoutCap : limit;
}

void HttpClient::SetLockstep(bool) {}
