#include "monitor/session.hpp"

// GCC 12 pairs Asio's coroutine-frame allocator with the wrong deallocator in
// this check and warns falsely at the end of every coroutine.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "lcu/connection_strand.hpp"
#include "lcu/requests.hpp"
#include "lcu/websocket.hpp"
#include "models/json.hpp"
#include "models/readers.hpp"
#include "monitor/champ_select.hpp"
#include "monitor/events.hpp"

namespace corvane {

namespace {

namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using boost::system::error_code;

bool is_success(unsigned status) {
  return status >= 200 && status <= 299;
}

std::string subscription_frame(std::string_view event) {
  std::string frame = "[5,\"";
  frame.append(event);
  frame.append("\"]");
  return frame;
}

// The phase: any answer counts; only a failed transport ends the session.
net::awaitable<Result<std::optional<std::string>>> read_phase(const HttpClientHandle& client,
                                                              const LcuCredentials& credentials) {
  using Read = Result<std::optional<std::string>>;
  auto response = co_await lcu_get(client, credentials, kPhaseUri);
  if (!response) co_return Read::fail("Client injoignable : " + response.error());
  auto body = co_await response.value().read_body();
  if (!body) co_return Read::ok(std::nullopt);
  auto value = parse_json(*body);
  if (!value || !value->is_string()) co_return Read::ok(std::nullopt);
  co_return Read::ok(value->get<std::string>());
}

// The body of a successful answer; nothing on any failure.
net::awaitable<std::optional<std::string>> read_success_body(const HttpClientHandle& client,
                                                             const LcuCredentials& credentials,
                                                             std::string_view path) {
  auto response = co_await lcu_get(client, credentials, path);
  if (!response || !is_success(response.value().status())) co_return std::nullopt;
  co_return co_await response.value().read_body();
}

net::awaitable<std::optional<Summoner>> read_summoner(const HttpClientHandle& client,
                                                      const LcuCredentials& credentials) {
  auto body = co_await read_success_body(client, credentials, kSummonerUri);
  if (!body) co_return std::nullopt;
  auto summoner = summoner_from_slice(*body);
  if (!summoner) co_return std::nullopt;
  co_return std::move(summoner.value());
}

net::awaitable<std::optional<ChampSelect>> read_champ_select(const HttpClientHandle& client,
                                                             const LcuCredentials& credentials) {
  auto body = co_await read_success_body(client, credentials, kSessionUri);
  if (!body) co_return std::nullopt;
  auto value = parse_json(*body);
  if (!value) co_return std::nullopt;
  co_return build_champ_select(*value);
}

// The normal end of the event stream: after the closing handshake, or a
// connection that was already closed.
bool is_end_of_stream(const error_code& ec) {
  return ec == websocket::error::closed || ec == net::error::eof;
}

// The open session, on the socket's strand: subscribe, read, publish, then
// follow the events.
net::awaitable<std::optional<std::string>> follow_client(EmitEvent emit, LcuState& state,
                                                         LcuCredentials credentials,
                                                         std::unique_ptr<EventSocket> socket) {
  EventSocket& ws = *socket;
  // Champion-select sessions can be large; no frame is too big to be read.
  ws.read_message_max(0);

  error_code ec;
  ws.text(true);
  for (std::string_view event : kSubscribedEvents) {
    const std::string frame = subscription_frame(event);
    co_await ws.async_write(net::buffer(frame), net::redirect_error(net::use_awaitable, ec));
    if (ec) co_return ec.message();
  }

  LcuStatus working;
  auto phase = co_await read_phase(state.client, credentials);
  if (!phase) co_return phase.error();
  working.phase = std::move(phase.value());
  working.summoner = co_await read_summoner(state.client, credentials);
  working.champSelect = co_await read_champ_select(state.client, credentials);
  working.connected = true;
  set_status(emit, state, working);

  // Once the client's close frame has come, whatever ends the connection
  // after it (a TLS layer closed without its own notice included) is the
  // normal end of the stream.
  bool close_received = false;
  ws.control_callback([&close_received](websocket::frame_type kind, boost::beast::string_view) {
    if (kind == websocket::frame_type::close) close_received = true;
  });
  boost::beast::flat_buffer buffer;
  for (;;) {
    buffer.clear();
    co_await ws.async_read(buffer, net::redirect_error(net::use_awaitable, ec));
    if (ec) {
      if (close_received || is_end_of_stream(ec)) co_return std::nullopt;
      co_return "Connexion au client perdue : " + ec.message();
    }
    if (!ws.got_text()) continue;
    const auto data = buffer.data();
    const std::string_view text(static_cast<const char*>(data.data()), data.size());
    if (apply_event(working, text)) set_status(emit, state, working);
  }
}

}  // namespace

net::awaitable<std::optional<std::string>> run_session(EmitEvent emit, LcuState& state,
                                                       LcuCredentials credentials) {
  auto connected = co_await connect_websocket(state.client, credentials);
  if (!connected) co_return connected.error();
  std::unique_ptr<EventSocket> socket = std::move(connected.value());
  auto strand = socket->get_executor();
  co_return co_await run_on_strand(
      strand, follow_client(std::move(emit), state, std::move(credentials), std::move(socket)));
}

}  // namespace corvane
