#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/app/Application.h"

// One worker thread drives every transfer through one curl multi handle, so a slow server holds up no
// frame and no other request. The main thread only hands requests over and takes answers back, each under
// a short lock.
namespace {
int g_timeoutCap = 0;
bool g_lockstep = false;

double Clock() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Job {
    uint64_t id = 0;
    HttpRequest request;
    double started = 0.0;
};

struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // the request's body: curl reads it from here while it runs
    HttpResponse response;
    double started = 0.0;
    bool tooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->response.body.size() + n > HttpClient::MaxResponseBytes) {
        t->tooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    static constexpr char Name[] = "retry-after:";
    constexpr size_t NameLength = sizeof(Name) - 1;
    if (n > NameLength) {
        bool match = true;
        for (size_t i = 0; i < NameLength && match; ++i)
            match = static_cast<char>(std::tolower(static_cast<unsigned char>(data[i]))) == Name[i];
        if (match) {
            const std::string value(data + NameLength, n - NameLength);
            const double seconds = std::strtod(value.c_str(), nullptr);
            if (seconds > 0.0) t->response.retryAfter = std::min(seconds, 86400.0);
        }
    }
    return n;
}

class Worker {
public:
    Worker() {
        _multi = curl_multi_init();
        _thread = std::thread([this] { Run(); });
    }
    ~Worker() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        curl_multi_wakeup(_multi);
        _thread.join();
        curl_multi_cleanup(_multi);
    }

    void Add(Job job) {
        {
            std::lock_guard lock(_mutex);
            _incoming.push_back(std::move(job));
        }
        curl_multi_wakeup(_multi);
    }
    void Cancel(uint64_t id) {
        {
            std::lock_guard lock(_mutex);
            _cancelled.push_back(id);
        }
        curl_multi_wakeup(_multi);
    }
    // Answers finished since the last call (main thread).
    std::vector<std::pair<uint64_t, HttpResponse>> TakeFinished() {
        std::lock_guard lock(_mutex);
        return std::exchange(_finished, {});
    }
    void Finish(uint64_t id, HttpResponse response) {
        std::lock_guard lock(_mutex);
        _finished.emplace_back(id, std::move(response));
    }

private:
    void Run() {
        while (true) {
            std::deque<Job> incoming;
            std::vector<uint64_t> cancelled;
            {
                std::lock_guard lock(_mutex);
                if (_stop) break;
                incoming.swap(_incoming);
                cancelled.swap(_cancelled);
            }
            for (uint64_t id : cancelled) Drop(id);
            for (Job& job : incoming) Start(std::move(job));
            int running = 0;
            curl_multi_perform(_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Complete(msg->easy_handle, msg->data.result);
            }
            curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, t] : _transfers) Release(*t);
        _transfers.clear();
    }

    void Start(Job job) {
        auto t = std::make_unique<Transfer>();
        t->id = job.id;
        t->started = job.started;
        t->body = std::move(job.request.body);
        CURL* e = curl_easy_init();
        if (!e) {
            t->response.error = "could not start the request";
            Finish(t->id, std::move(t->response));
            return;
        }
        t->easy = e;
        const HttpRequest& r = job.request;
        const long timeout = r.timeoutMs;  // set by Send
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         std::min<long>(timeout, static_cast<long>(HttpClient::ConnectTimeoutMs)));
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        static const std::string agent = "LoopBurst/" + Application::version();
        curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &ReadHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (r.method == "POST" || r.method == "PUT" || !t->body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
        }
        if (r.method != "GET" && r.method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        // No "Expect: 100-continue": a body of a few kilobytes goes at once instead of waiting a second.
        t->headers = curl_slist_append(t->headers, "Expect:");
        for (const auto& [name, value] : r.headers)
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl_multi_add_handle(_multi, e);
        _transfers.emplace(e, std::move(t));
    }

    void Complete(CURL* easy, CURLcode result) {
        auto it = _transfers.find(easy);
        if (it == _transfers.end()) return;
        Transfer& t = *it->second;
        HttpResponse response = std::move(t.response);
        response.seconds = Clock() - t.started;
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            response.status = static_cast<int>(status);
        } else {
            response.status = 0;
            response.body.clear();
            response.error = t.tooLarge ? "the answer is too large" : curl_easy_strerror(result);
        }
        const uint64_t id = t.id;
        Release(t);
        _transfers.erase(it);
        Finish(id, std::move(response));
    }

    void Drop(uint64_t id) {
        for (auto it = _transfers.begin(); it != _transfers.end(); ++it) {
            if (it->second->id != id) continue;
            Release(*it->second);
            _transfers.erase(it);
            return;
        }
    }

    void Release(Transfer& t) {
        if (t.easy) {
            curl_multi_remove_handle(_multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }

    CURLM* _multi = nullptr;
    std::thread _thread;
    std::mutex _mutex;
    bool _stop = false;
    std::deque<Job> _incoming;
    std::vector<uint64_t> _cancelled;
    std::vector<std::pair<uint64_t, HttpResponse>> _finished;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> _transfers;  // the worker's own
};

struct State {
    std::unique_ptr<Worker> worker;
    std::map<uint64_t, HttpClient::Callback> waiting;  // main thread only
    std::vector<std::pair<uint64_t, HttpResponse>> refused;
    uint64_t nextId = 1;
};
State& S() {
    static State s;
    return s;
}

bool SupportedUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}
}  // namespace

uint64_t HttpClient::Send(HttpRequest request, Callback done) {
    State& s = S();
    const uint64_t id = s.nextId++;
    s.waiting.emplace(id, std::move(done));
    auto refuse = [&](const char* why) {
        HttpResponse r;
        r.error = why;
        s.refused.emplace_back(id, std::move(r));
        return id;
    };
    if (!SupportedUrl(request.url)) return refuse("not an http or https address");
    if (static_cast<int>(s.waiting.size()) > MaxInFlight) return refuse("too many requests");
    if (!s.worker) {
        static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!started) return refuse("the network library did not start");
        s.worker = std::make_unique<Worker>();
    }
    request.timeoutMs = TimeLimitOf(request);
    s.worker->Add(Job{id, std::move(request), Clock()});
    return id;
}

void HttpClient::Cancel(uint64_t id) {
    State& s = S();
    if (s.waiting.erase(id) && s.worker) s.worker->Cancel(id);
}

void HttpClient::Poll() {
    State& s = S();
    auto finished = std::exchange(s.refused, {});
    if (s.worker) {
        auto more = s.worker->TakeFinished();
        finished.insert(finished.end(), std::make_move_iterator(more.begin()),
                        std::make_move_iterator(more.end()));
        // Lock-step: every request still out is waited for (each ends by its own time limit).
        while (g_lockstep && finished.size() < s.waiting.size()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            more = s.worker->TakeFinished();
            finished.insert(finished.end(), std::make_move_iterator(more.begin()),
                            std::make_move_iterator(more.end()));
        }
    }
    for (auto& [id, response] : finished) {
        auto it = s.waiting.find(id);
        if (it == s.waiting.end()) continue;  // cancelled
        Callback done = std::move(it->second);
        s.waiting.erase(it);
        if (done) done(response);
    }
}

int HttpClient::Pending() { return static_cast<int>(S().waiting.size()); }

void HttpClient::Shutdown() {
    State& s = S();
    s.waiting.clear();
    s.refused.clear();
    s.worker.reset();
}

std::string HttpClient::PageOrigin() { return ""; }

void HttpClient::SetTimeoutCap(int ms) { g_timeoutCap = ms > 0 ? ms : 0; }

int HttpClient::TimeLimitOf(const HttpRequest& request) {
    const int limit = request.timeoutMs > 0 ? request.timeoutMs : DefaultTimeoutMs;
    return g_timeoutCap > 0 && g_timeoutCap < limit ? g_timeoutCap : limit;
}

void HttpClient::SetLockstep(bool on) { g_lockstep = on; }
