#pragma once
// One client connection: reads a request's header under the header deadline, its body under the body
// deadline, hands it to the server's handler and writes the answer, then waits for the next request
// on the same connection unless either side asked to close or the server is draining.
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>
#include <string>

#include "server/HttpServer.h"

namespace lbserver {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket&& socket, HttpServer& server);
    ~HttpSession();
    void Start();
    // From the server when it drains: a connection waiting for a request closes now.
    void CloseIfIdle();

private:
    void ReadHeader();
    void OnHeader(boost::beast::error_code ec);
    void ReadBody();
    void OnBody(boost::beast::error_code ec);
    void Write(HttpServer::Response&& response);
    void Fail(boost::beast::http::status status, const std::string& message);
    void Close();

    boost::beast::tcp_stream _stream;
    boost::beast::flat_buffer _buffer;
    HttpServer& _server;
    std::string _peer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> _parser;
    std::shared_ptr<HttpServer::Response> _response;
    bool _idle = true;
    bool _closed = false;
};

}  // namespace lbserver
