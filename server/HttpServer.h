#pragma once
// The HTTP/1.1 front: Boost.Beast on a pool of Asio threads, every connection asynchronous (one thread
// serves many), TCP_NODELAY on each, keep-alive, a cap on open connections, a deadline for the header
// and another for the body, and a body limit (413 past it). Requests go to one handler that answers
// at once or later (from any thread). Stop() stops accepting, lets every request in flight finish
// with "Connection: close", and closes idle connections.
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace lbserver {

class HttpSession;

class HttpServer {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;
    // Called once per request with the peer's address; `respond` may be called from any thread, once.
    using Handler = std::function<void(Request&& request, const std::string& peer,
                                       std::function<void(Response&&)> respond)>;

    struct Limits {
        std::size_t maxConnections = 4096;
        std::size_t bodyBytes = 64 * 1024;
        std::size_t headerBytes = 8 * 1024;
        std::chrono::milliseconds headerTimeout{10000};  // also how long an idle keep-alive connection stays
        std::chrono::milliseconds bodyTimeout{10000};
        std::chrono::milliseconds writeTimeout{10000};
    };

    HttpServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& at, Limits limits,
               Handler handler);
    void Start();
    void Stop();
    unsigned short Port() const { return _port; }
    std::size_t Connections() const { return _connections.load(); }
    uint64_t Refused() const { return _refused.load(); }
    bool Draining() const { return _draining.load(); }

private:
    friend class HttpSession;
    void Accept();
    void Forget(HttpSession* session);

    boost::asio::io_context& _io;
    boost::asio::ip::tcp::acceptor _acceptor;
    boost::asio::steady_timer _retry;  // accepting again after the process ran out of descriptors
    Limits _limits;
    Handler _handler;
    unsigned short _port = 0;
    std::atomic<std::size_t> _connections{0};
    std::atomic<uint64_t> _refused{0};
    std::atomic<bool> _draining{false};
    std::mutex _mutex;
    std::map<HttpSession*, std::weak_ptr<HttpSession>> _sessions;
};

}  // namespace lbserver
