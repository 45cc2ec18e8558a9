#include "lcu/websocket.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "lcu/connection_strand.hpp"

namespace corvane {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

using Opened = Result<std::unique_ptr<EventSocket>>;

// TCP, TLS and the upgrade, on the socket's strand.
asio::awaitable<Opened> open(std::unique_ptr<EventSocket> socket, std::string host,
                             std::string authorization, std::uint16_t port,
                             std::chrono::milliseconds limit) {
  try {
    beast::error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    auto& tcp = beast::get_lowest_layer(*socket);
    // Opening is bounded like a request, one limit for all its steps, so that
    // a peer that accepts and then says nothing cannot hold the monitor
    // forever; the open socket has no time limit.
    tcp.expires_after(limit);
    co_await tcp.async_connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port),
                               token);
    if (!ec) co_await socket->next_layer().async_handshake(asio::ssl::stream_base::client, token);
    if (!ec) {
      socket->set_option(
          websocket::stream_base::decorator([authorization](websocket::request_type& request) {
            request.set(beast::http::field::authorization, authorization);
          }));
      co_await socket->async_handshake(host, "/", token);
    }
    if (ec) co_return Opened::fail("Client injoignable : " + ec.message());
    tcp.expires_never();
    co_return Opened::ok(std::move(socket));
  } catch (const boost::system::system_error& e) {
    co_return Opened::fail("Client injoignable : " + e.code().message());
  } catch (const std::exception& e) {
    co_return Opened::fail("Client injoignable : " + std::string(e.what()));
  }
}

}  // namespace

asio::awaitable<Opened> connect_websocket(const HttpClientHandle& client,
                                          const LcuCredentials& credentials) {
  std::unique_ptr<EventSocket> socket;
  try {
    socket = std::make_unique<EventSocket>(connection_strand(client->executor), *client->tls);
  } catch (const boost::system::system_error& e) {
    co_return Opened::fail(e.code().message());  // the TLS layer's text, no prefix
  } catch (const std::exception& e) {
    co_return Opened::fail(e.what());
  }
  auto strand = socket->get_executor();
  co_return co_await run_on_strand(
      strand, open(std::move(socket), "127.0.0.1:" + std::to_string(credentials.port),
                   basic_authorization(credentials), credentials.port, client->request_limit));
}

}  // namespace corvane
