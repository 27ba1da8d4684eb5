#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network tests: each connection gets one thread, reads one
// request and answers it with what the test's handler returns, which may also be no answer at all, bytes
// that are not HTTP, or an answer held back until the test lets it go. It stops (and joins every thread)
// when destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TinyRequest {
    std::string method, path, body;
    std::map<std::string, std::string> headers;  // names in lower case
};

struct TinyAnswer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string raw;             // when set, sent instead of an HTTP answer
    bool silent = false;         // read the request, then close without a word
    bool holdUntilOpen = false;  // wait for Open() (or the server's end) before answering
    int delayMs = 0;
};

class TinyHttpServer {
public:
    using Handler = std::function<TinyAnswer(const TinyRequest&)>;

    explicit TinyHttpServer(Handler handler) : _handler(std::move(handler)) {
        _listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(_listen, 64);
        socklen_t len = sizeof a;
        getsockname(_listen, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
        _accepter = std::thread([this] { Accept(); });
    }
    ~TinyHttpServer() {
        _stop = true;
        Open();
        shutdown(_listen, SHUT_RDWR);
        close(_listen);
        _accepter.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(_mutex);
            threads.swap(_threads);
        }
        for (auto& t : threads) t.join();
    }

    int port() const { return _port; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Lets every held answer go.
    void Open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _wake.notify_all();
    }
    int requests() const { return _requests.load(); }

private:
    void Accept() {
        while (!_stop) {
            pollfd p{_listen, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const int fd = accept(_listen, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(_mutex);
            _threads.emplace_back([this, fd] { Serve(fd); });
        }
    }

    bool ReadRequest(int fd, TinyRequest& r) {
        std::string data;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t length = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && !_stop) {
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<size_t>(n));
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                const std::string head = data.substr(0, headerEnd);
                size_t lineEnd = head.find("\r\n");
                const std::string first = head.substr(0, lineEnd);
                const size_t s1 = first.find(' '), s2 = first.find(' ', s1 + 1);
                r.method = first.substr(0, s1);
                r.path = first.substr(s1 + 1, s2 - s1 - 1);
                while (lineEnd != std::string::npos && lineEnd < head.size()) {
                    const size_t next = head.find("\r\n", lineEnd + 2);
                    const std::string line = head.substr(
                        lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
                    const size_t colon = line.find(':');
                    if (colon != std::string::npos) {
                        std::string name = line.substr(0, colon);
                        for (char& c : name)
                            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                        std::string value = line.substr(colon + 1);
                        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                        r.headers[name] = value;
                    }
                    lineEnd = next;
                }
                if (auto it = r.headers.find("content-length"); it != r.headers.end())
                    length = std::stoul(it->second);
            }
        }
        if (headerEnd == std::string::npos) return false;
        r.body = data.substr(headerEnd + 4, length);
        return true;
    }

    void Serve(int fd) {
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        TinyRequest request;
        if (ReadRequest(fd, request)) {
            ++_requests;
            TinyAnswer a = _handler(request);
            if (a.holdUntilOpen) {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _open || _stop.load(); });
            }
            if (a.delayMs > 0) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(a.delayMs);
                while (!_stop && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!a.silent && !_stop) {
                std::string out = a.raw;
                if (out.empty()) {
                    out = "HTTP/1.1 " + std::to_string(a.status) +
                          " X\r\nContent-Length: " + std::to_string(a.body.size()) +
                          "\r\nConnection: close\r\n";
                    for (auto& [n, v] : a.headers) out += n + ": " + v + "\r\n";
                    out += "\r\n" + a.body;
                }
                size_t sent = 0;
                while (sent < out.size()) {
                    const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<size_t>(n);
                }
            }
        }
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }

    Handler _handler;
    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _requests{0};
    std::thread _accepter;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _open = false;
    std::vector<std::thread> _threads;
};
