#include "server/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace lbserver {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

HttpSession::HttpSession(net::ip::tcp::socket&& socket, HttpServer& server)
    : _stream(std::move(socket)), _server(server) {
    beast::error_code ec;
    auto remote = _stream.socket().remote_endpoint(ec);
    _peer = ec ? std::string() : remote.address().to_string();
}

HttpSession::~HttpSession() { _server.Forget(this); }

void HttpSession::Start() {
    net::dispatch(_stream.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
}

void HttpSession::CloseIfIdle() {
    net::post(_stream.get_executor(), [self = shared_from_this()] {
        if (self->_idle) self->Close();
    });
}

void HttpSession::ReadHeader() {
    if (_closed) return;
    if (_server.Draining()) return Close();
    _idle = true;
    _parser.emplace();
    _parser->header_limit(std::uint32_t(_server._limits.headerBytes));
    _parser->body_limit(_server._limits.bodyBytes);
    _stream.expires_after(_server._limits.headerTimeout);
    http::async_read_header(
        _stream, _buffer, *_parser,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
}

void HttpSession::OnHeader(beast::error_code ec) {
    _idle = false;
    if (ec == http::error::end_of_stream || ec == net::error::eof || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset)
        return Close();
    // A Content-Length past the limit is refused before any of the body is read.
    if (ec == http::error::body_limit)
        return Fail(http::status::payload_too_large, "body larger than 65536 bytes");
    if (ec == http::error::header_limit)
        return Fail(http::status::request_header_fields_too_large, "header too large");
    if (ec) return Fail(http::status::bad_request, "malformed request");
    auto length = _parser->content_length();
    if (length && *length > _server._limits.bodyBytes)
        return Fail(http::status::payload_too_large, "body larger than 65536 bytes");
    if (_parser->is_done()) return OnBody({});
    _stream.expires_after(_server._limits.bodyTimeout);
    // libcurl asks before it sends a larger body, and waits a second for the answer if none comes.
    auto expect = _parser->get().find(http::field::expect);
    if (expect != _parser->get().end() && beast::iequals(expect->value(), "100-continue")) {
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        net::async_write(_stream, net::buffer(kContinue, sizeof kContinue - 1),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->Close();
                             self->ReadBody();
                         });
        return;
    }
    ReadBody();
}

void HttpSession::ReadBody() {
    http::async_read(_stream, _buffer, *_parser,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnBody(ec); });
}

void HttpSession::OnBody(beast::error_code ec) {
    if (ec == http::error::body_limit)
        return Fail(http::status::payload_too_large, "body larger than 65536 bytes");
    if (ec == beast::error::timeout) return Fail(http::status::request_timeout, "body not sent in time");
    if (ec) return Close();
    _stream.expires_never();
    auto request = _parser->release();
    _parser.reset();
    _server._handler(std::move(request), _peer, [self = shared_from_this()](HttpServer::Response&& response) {
        // Answers may come from a worker thread: write them on this connection's strand.
        net::dispatch(self->_stream.get_executor(),
                      [self, r = std::make_shared<HttpServer::Response>(std::move(response))]() mutable {
                          self->Write(std::move(*r));
                      });
    });
}

void HttpSession::Fail(http::status status, const std::string& message) {
    HttpServer::Response response{status, 11};
    response.set(http::field::content_type, "application/json");
    response.body() = "{\"error\":\"" + message + "\"}";
    response.keep_alive(false);
    Write(std::move(response));
}

void HttpSession::Write(HttpServer::Response&& response) {
    if (_closed) return;
    if (_server.Draining()) response.keep_alive(false);
    response.prepare_payload();
    _response = std::make_shared<HttpServer::Response>(std::move(response));
    _stream.expires_after(_server._limits.writeTimeout);
    http::async_write(_stream, *_response, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        bool again = !ec && self->_response->keep_alive();
        self->_response.reset();
        if (again) return self->ReadHeader();
        self->Close();
    });
}

void HttpSession::Close() {
    if (_closed) return;
    _closed = true;
    beast::error_code ec;
    _stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
    _stream.socket().close(ec);
}

}  // namespace lbserver
