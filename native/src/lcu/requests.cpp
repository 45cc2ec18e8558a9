/*
 * Sends HTTPS requests to the client's local API. send_request creates a Connection whose TLS
 * stream runs on its own strand, and runs exchange there. exchange connects to the loopback port,
 * does the TLS handshake, writes the request with Basic authorization, then reads heads until a
 * final status. The result is an LcuResponse that owns the connection; read_body reads its body
 * later, still under the one deadline set at the start. lcu_request chains both steps, turning
 * non-2xx statuses into errors and the body into JSON.
 */
#include "lcu/requests.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <cstdint>
#include <exception>
#include <limits>

#include "lcu/connection_strand.hpp"
#include "lcu/utf8.hpp"

namespace corvane {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// The buffer must stay the same across the head and body reads, since bytes read past the head
// wait in it.
struct LcuResponse::Connection {
  Connection(const asio::any_io_executor& executor, asio::ssl::context& tls)
      : stream(connection_strand(executor), tls) {}
  beast::ssl_stream<beast::tcp_stream> stream;
  beast::flat_buffer buffer;
  // The parser of the final head, and then of its body.
  std::optional<http::response_parser<http::string_body>> parser;
};

LcuResponse::LcuResponse(unsigned status, std::unique_ptr<Connection> connection)
    : status_(status), connection_(std::move(connection)) {}
LcuResponse::LcuResponse(LcuResponse&&) noexcept = default;
LcuResponse& LcuResponse::operator=(LcuResponse&&) noexcept = default;
LcuResponse::~LcuResponse() = default;

namespace {

asio::awaitable<std::optional<std::string>> read_whole_body(
    std::unique_ptr<LcuResponse::Connection> connection) {
  beast::error_code ec;
  try {
    // Still under the deadline set when the request started.
    co_await http::async_read(connection->stream, connection->buffer, *connection->parser,
                              asio::redirect_error(asio::use_awaitable, ec));
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  // A failed or timed-out read yields nothing, and so does an exception.
  if (ec) co_return std::nullopt;
  co_return std::move(connection->parser->get().body());
}

}  // namespace

asio::awaitable<std::optional<std::string>> LcuResponse::read_body() {
  // Moving the connection out makes the body readable only once; a second call, or a moved-from
  // response, gets nothing.
  std::unique_ptr<Connection> connection = std::move(connection_);
  if (!connection) co_return std::nullopt;
  auto strand = connection->stream.get_executor();
  // The read runs on the stream's strand, like the exchange that started it.
  co_return co_await run_on_strand(strand, read_whole_body(std::move(connection)));
}

namespace {

http::verb to_verb(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get:
      return http::verb::get;
    case HttpMethod::Post:
      return http::verb::post;
    case HttpMethod::Put:
      return http::verb::put;
    case HttpMethod::Delete:
      return http::verb::delete_;
    case HttpMethod::Patch:
      return http::verb::patch;
  }
  // Reached only for a value outside the enumerators, which falls back to GET.
  return http::verb::get;
}

bool is_interim(unsigned status) {
  return status >= 100 && status <= 199;
}

// Connects, sends and waits for the final head, on the connection's strand.
// The error is the network layer's own description, without any part of the
// request in it.
asio::awaitable<Result<LcuResponse>> exchange(std::unique_ptr<LcuResponse::Connection> connection,
                                              const HttpClientHandle& client,
                                              const LcuCredentials& credentials, http::verb verb,
                                              std::string_view path,
                                              const std::optional<Json>& body) {
  using R = Result<LcuResponse>;
  try {
    auto& tcp = beast::get_lowest_layer(connection->stream);
    // One deadline for the whole exchange: connection, TLS, request, head and body.
    tcp.expires_after(client->request_limit);

    beast::error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    // Always the loopback address; only the port comes from the credentials.
    asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), credentials.port);
    co_await tcp.async_connect(endpoint, token);
    if (ec) co_return R::fail(ec.message());
    co_await connection->stream.async_handshake(asio::ssl::stream_base::client, token);
    if (ec) co_return R::fail(ec.message());

    // Version 11 means HTTP/1.1; the Host value below uses the same address and port.
    http::request<http::string_body> request{verb, std::string(path), 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(credentials.port));
    request.set(http::field::authorization, basic_authorization(credentials));
    // A JSON body is sent compact, with its content type; without a body, no Content-Type is set.
    if (body) {
      request.set(http::field::content_type, "application/json");
      request.body() = to_compact_json(*body);
    }
    request.prepare_payload();
    co_await http::async_write(connection->stream, request, token);
    if (ec) co_return R::fail(ec.message());

    // Interim heads ("100 Continue" and the like) are passed over: the answer
    // is the first final head.
    unsigned status = 0;
    do {
      // A fresh parser for each head, so an interim answer's state does not carry into the next
      // one; leftover bytes stay in the buffer.
      connection->parser.emplace();
      // Lifts the parser's default body size limit; the deadline still bounds the read.
      connection->parser->body_limit(std::numeric_limits<std::uint64_t>::max());  // read whole
      co_await http::async_read_header(connection->stream, connection->buffer, *connection->parser,
                                       token);
      if (ec) co_return R::fail(ec.message());
      status = connection->parser->get().result_int();
    } while (is_interim(status));
    // Only the head has been read here; the body stays on the connection for read_body.
    co_return R::ok(LcuResponse(status, std::move(connection)));
  } catch (const boost::system::system_error& e) {
    co_return R::fail(e.code().message());
  } catch (const std::exception& e) {
    co_return R::fail(e.what());
  }
}

asio::awaitable<Result<LcuResponse>> send_request(const HttpClientHandle& client,
                                                  const LcuCredentials& credentials,
                                                  http::verb verb, std::string_view path,
                                                  const std::optional<Json>& body) {
  using R = Result<LcuResponse>;
  // Building the connection can throw, and that becomes a failed result instead of escaping the
  // coroutine.
  std::unique_ptr<LcuResponse::Connection> connection;
  try {
    connection = std::make_unique<LcuResponse::Connection>(client->executor, *client->tls);
  } catch (const boost::system::system_error& e) {
    co_return R::fail(e.code().message());
  } catch (const std::exception& e) {
    co_return R::fail(e.what());
  }
  // The exchange runs on the stream's strand, so every operation on the connection is serialized.
  auto strand = connection->stream.get_executor();
  co_return co_await run_on_strand(
      strand, exchange(std::move(connection), client, credentials, verb, path, body));
}

// The text shown after the status of a failed answer.
std::string failure_message(const std::string& text) {
  // A JSON object body with a string "message" gives that text; any other body is used whole. For
  // example, status 404 with {"message":"m"} ends up as "404 m".
  if (auto value = parse_json(text); value && value->is_object()) {
    auto member = value->find("message");
    if (member != value->end() && member->is_string()) return member->get<std::string>();
  }
  return text;
}

}  // namespace

asio::awaitable<Result<LcuResponse>> lcu_get(const HttpClientHandle& client,
                                             const LcuCredentials& credentials,
                                             std::string_view path) {
  co_return co_await send_request(client, credentials, http::verb::get, path, std::nullopt);
}

asio::awaitable<Result<Json>> lcu_request(const HttpClientHandle& client,
                                          const LcuCredentials& credentials, HttpMethod method,
                                          std::string_view path, const std::optional<Json>& body) {
  using R = Result<Json>;
  auto response = co_await send_request(client, credentials, to_verb(method), path, body);
  // A transport failure is reported as a fixed prefix followed by the network error.
  if (!response) co_return R::fail("Client injoignable : " + response.error());
  // The body is read even for failures, so that its message can be shown.
  unsigned status = response.value().status();
  // A body that cannot be read counts as empty.
  std::string text = utf8_lossy((co_await response.value().read_body()).value_or(std::string()));
  if (status < 200 || status > 299) {
    co_return R::fail(std::to_string(status) + " " + failure_message(text));
  }
  // An empty or non-JSON body on success gives a JSON null, as for a 204 answer.
  co_return R::ok(parse_json(text).value_or(Json(nullptr)));
}

}  // namespace corvane
