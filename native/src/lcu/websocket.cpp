#include "lcu/websocket.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <exception>
#include <string>

namespace corvane {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

asio::awaitable<Result<std::unique_ptr<EventSocket>>> connect_websocket(
    const HttpClientHandle& client, const LcuCredentials& credentials) {
  using R = Result<std::unique_ptr<EventSocket>>;
  const std::string authorization = basic_authorization(credentials);
  const std::string host = "127.0.0.1:" + std::to_string(credentials.port);

  std::unique_ptr<EventSocket> socket;
  try {
    socket = std::make_unique<EventSocket>(client->executor, *client->tls);
  } catch (const boost::system::system_error& e) {
    co_return R::fail(e.code().message());  // the TLS layer's text, no prefix
  } catch (const std::exception& e) {
    co_return R::fail(e.what());
  }

  try {
    beast::error_code ec;
    auto token = asio::redirect_error(asio::use_awaitable, ec);
    auto& tcp = beast::get_lowest_layer(*socket);
    // Opening is bounded like a request, so that a peer that accepts and
    // then says nothing cannot hold the monitor forever; the open socket has
    // no time limit.
    tcp.expires_after(client->request_limit);
    co_await tcp.async_connect(
        asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), credentials.port), token);
    if (!ec) co_await socket->next_layer().async_handshake(asio::ssl::stream_base::client, token);
    if (ec) co_return R::fail("Client injoignable : " + ec.message());
    tcp.expires_never();

    socket->set_option(websocket::stream_base::timeout{client->request_limit,
                                                       websocket::stream_base::none(), false});
    socket->set_option(
        websocket::stream_base::decorator([authorization](websocket::request_type& request) {
          request.set(beast::http::field::authorization, authorization);
        }));
    co_await socket->async_handshake(host, "/", token);
    if (ec) co_return R::fail("Client injoignable : " + ec.message());
    socket->set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                       websocket::stream_base::none(), false});
    co_return R::ok(std::move(socket));
  } catch (const boost::system::system_error& e) {
    co_return R::fail("Client injoignable : " + e.code().message());
  } catch (const std::exception& e) {
    co_return R::fail("Client injoignable : " + std::string(e.what()));
  }
}

}  // namespace corvane
