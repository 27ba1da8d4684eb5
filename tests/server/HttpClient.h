#pragma once
// A small blocking HTTP/1.1 client on Beast for the server's tests: one keep-alive connection to
// 127.0.0.1, JSON in and out, and a deadline on every exchange so a hung server fails a test instead
// of stalling it.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class HttpClient {
public:
    struct Answer {
        int status = 0;  // 0: no answer (connection failed or closed)
        std::string body;
        nlohmann::json json;
        std::string retryAfter;
        std::string contentType;
    };

    explicit HttpClient(unsigned short port) : _port(port) {}

    Answer Call(boost::beast::http::verb method, const std::string& target, const std::string& body = "",
                const std::string& token = "",
                std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        namespace http = boost::beast::http;
        for (int attempt = 0; attempt < 2; ++attempt) {
            Answer a;
            try {
                if (!_stream) Connect();
                http::request<http::string_body> req{method, target, 11};
                req.set(http::field::host, "127.0.0.1");
                if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
                if (!body.empty()) req.set(http::field::content_type, "application/json");
                req.body() = body;
                req.keep_alive(true);
                req.prepare_payload();
                _stream->expires_after(deadline);
                http::write(*_stream, req);
                boost::beast::flat_buffer buffer;
                http::response_parser<http::string_body> parser;
                parser.body_limit(64 * 1024 * 1024);
                http::read(*_stream, buffer, parser);
                auto res = parser.release();
                a.status = res.result_int();
                a.body = res.body();
                a.retryAfter = std::string(res[http::field::retry_after]);
                a.contentType = std::string(res[http::field::content_type]);
                a.json = nlohmann::json::parse(a.body, nullptr, false);
                _fresh = false;
                if (!res.keep_alive()) _stream.reset();
                return a;
            } catch (const std::exception&) {
                // A keep-alive connection the server closed meanwhile: once more on a new one.
                bool fresh = !_stream || _fresh;
                _stream.reset();
                if (fresh) return a;
            }
        }
        return {};
    }
    Answer Get(const std::string& target, const std::string& token = "") {
        return Call(boost::beast::http::verb::get, target, "", token);
    }
    Answer Post(const std::string& target, const nlohmann::json& body, const std::string& token = "") {
        return Call(boost::beast::http::verb::post, target, body.dump(), token);
    }
    void Disconnect() { _stream.reset(); }

private:
    void Connect() {
        _stream.emplace(_io);
        _stream->expires_after(std::chrono::seconds(5));
        _stream->connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), _port));
        _stream->socket().set_option(boost::asio::ip::tcp::no_delay(true));
        _fresh = true;
    }

    unsigned short _port;
    boost::asio::io_context _io;
    std::optional<boost::beast::tcp_stream> _stream;
    bool _fresh = false;
};
