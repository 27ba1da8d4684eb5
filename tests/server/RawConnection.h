#pragma once
// A bare TCP connection to the server, for requests no well-behaved client sends: bodies too large,
// headers a byte at a time, connections held open.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <string>

class RawConnection {
public:
    explicit RawConnection(unsigned short port) : _socket(_io) {
        boost::system::error_code ec;
        _socket.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
        _connected = !ec;
    }
    bool Connected() const { return _connected; }
    // False once the server closed its side (or reset the connection).
    bool Send(const std::string& bytes) {
        boost::system::error_code ec;
        boost::asio::write(_socket, boost::asio::buffer(bytes), ec);
        return !ec;
    }
    // Everything the server sends until it closes or `ms` pass.
    std::string ReadAll(int ms) {
        std::string out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        _socket.non_blocking(true);
        char buf[4096];
        while (std::chrono::steady_clock::now() < end) {
            boost::system::error_code ec;
            std::size_t n = _socket.read_some(boost::asio::buffer(buf), ec);
            if (ec == boost::asio::error::would_block) {
                usleep(2000);
                continue;
            }
            if (ec) {
                _closed = true;
                break;
            }
            out.append(buf, n);
        }
        return out;
    }
    bool Closed() const { return _closed; }

private:
    boost::asio::io_context _io;
    boost::asio::ip::tcp::socket _socket;
    bool _connected = false;
    bool _closed = false;
};
