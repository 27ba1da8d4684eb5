#include "server/HttpServer.h"

#include <boost/asio/strand.hpp>
#include <vector>

#include "server/HttpSession.h"
#include "server/JsonLog.h"

namespace lbserver {

namespace net = boost::asio;
using tcp = net::ip::tcp;

HttpServer::HttpServer(net::io_context& io, const tcp::endpoint& at, Limits limits, Handler handler)
    : _io(io), _acceptor(io), _retry(io), _limits(limits), _handler(std::move(handler)) {
    _acceptor.open(at.protocol());
    _acceptor.set_option(net::socket_base::reuse_address(true));
    _acceptor.bind(at);
    _acceptor.listen(net::socket_base::max_listen_connections);
    _port = _acceptor.local_endpoint().port();
}

void HttpServer::Start() { Accept(); }

void HttpServer::Accept() {
    _acceptor.async_accept(net::make_strand(_io), [this](boost::system::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !_acceptor.is_open()) return;
        if (!ec) {
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            if (_connections.load() >= _limits.maxConnections) {
                // Over the cap: a short answer written without waiting, then the door shuts.
                ++_refused;
                static const char busy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: "
                    "26\r\n"
                    "Connection: close\r\nRetry-After: 1\r\n\r\n{\"error\":\"server is full\"}";
                socket.non_blocking(true, ignored);
                socket.write_some(net::buffer(busy, sizeof busy - 1), ignored);
                socket.close(ignored);
            } else {
                ++_connections;
                auto session = std::make_shared<HttpSession>(std::move(socket), *this);
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    _sessions[session.get()] = session;
                }
                session->Start();
            }
        } else if (ec == net::error::no_descriptors) {
            // Out of file descriptors: accepting again at once would spin. Open connections close
            // soon enough; a moment later there is room.
            JsonLog::Warn("accept failed", {{"reason", ec.message()}});
            _retry.expires_after(std::chrono::milliseconds(100));
            _retry.async_wait([this](boost::system::error_code) {
                if (!_draining) Accept();
            });
            return;
        }
        if (!_draining) Accept();
    });
}

void HttpServer::Forget(HttpSession* session) {
    std::lock_guard<std::mutex> lock(_mutex);
    _sessions.erase(session);
    --_connections;
}

void HttpServer::Stop() {
    _draining = true;
    net::post(_acceptor.get_executor(), [this] {
        boost::system::error_code ignored;
        _acceptor.close(ignored);
    });
    std::vector<std::shared_ptr<HttpSession>> open;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto& [raw, weak] : _sessions)
            if (auto session = weak.lock()) open.push_back(std::move(session));
    }
    for (auto& session : open) session->CloseIfIdle();
}

}  // namespace lbserver
