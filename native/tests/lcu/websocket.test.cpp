/*
 * Opens event websockets against the fake server through the shared client fixture. The tests
 * check the upgrade request, frames in both directions, and how the fixture's pings, binary and
 * text pushes, closes and drops look to a reader. They also check how failed or stalled openings
 * are reported. connect runs connect_websocket on the fixture's io runner, while reads and writes
 * run on the socket's own executor through run_on. Failure texts must carry the fixed prefix and a
 * telling fragment of the lower layer's text, and must never contain the token.
 */
#include <gtest/gtest.h>

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "client_fixture.hpp"
#include "fake_lcu.hpp"
#include "io_runner.hpp"
#include "lcu/websocket.hpp"

namespace corvane {
namespace {

using fake::FakeLcu;
using test::Await;
using namespace std::chrono_literals;

constexpr const char* kToken = test::kFakeToken;

class WebsocketTest : public test::ClientAgainstFake {
 protected:
  // Runs connect_websocket to its end on the fixture's runner and hands back either the open
  // socket or the error text.
  Result<std::unique_ptr<EventSocket>> connect(const LcuCredentials& credentials) {
    return io.run([&]() -> Await<Result<std::unique_ptr<EventSocket>>> {
      co_return co_await connect_websocket(client, credentials);
    });
  }

  // Reads one whole message on the socket's executor and returns its payload as text; it waits for
  // as long as no frame comes.
  std::string read_text(EventSocket& socket) {
    return io.run_on(socket.get_executor(), [&]() -> boost::asio::awaitable<std::string> {
      boost::beast::flat_buffer buffer;
      co_await socket.async_read(buffer, boost::asio::use_awaitable);
      co_return boost::beast::buffers_to_string(buffer.data());
    });
  }
};

TEST_F(WebsocketTest, OpensWithAuthorizationAndCarriesFrames) {
  auto socket = connect(lcu.credentials());
  ASSERT_TRUE(socket) << socket.error();
  auto upgrades = lcu.upgrade_requests();
  ASSERT_EQ(upgrades.size(), 1u);
  EXPECT_EQ(upgrades[0].target, "/");
  EXPECT_EQ(upgrades[0].header("Authorization"),
            "Basic " + fake::base64(std::string("riot:") + kToken));
  EXPECT_EQ(upgrades[0].header("Host"), "127.0.0.1:" + std::to_string(lcu.port()));

  EventSocket& ws = *socket.value();
  // Marks outgoing frames as text before writing the subscribe message, which the fixture records
  // as a subscription.
  io.run_on(ws.get_executor(), [&]() -> boost::asio::awaitable<bool> {
    ws.text(true);
    co_await ws.async_write(boost::asio::buffer(std::string(R"([5,"OnJsonApiEvent_x"])")),
                            boost::asio::use_awaitable);
    co_return true;
  });
  // Waits until the fixture has recorded the frame, since the finished write alone does not show
  // that the server has read it.
  ASSERT_TRUE(lcu.wait_for_subscriptions(1));
  EXPECT_EQ(lcu.subscriptions().at(0), R"([5,"OnJsonApiEvent_x"])");

  // The open socket has no time limit: a frame after longer than the
  // opening limit still arrives.
  std::this_thread::sleep_for(2500ms);
  ASSERT_TRUE(lcu.push_event("T", "/u", "Update", "1"));
  // The pushed event arrives as an array of 8, the event name, and an object with data, eventType
  // and uri, with the keys in ascending order.
  EXPECT_EQ(read_text(ws), R"([8,"T",{"data":1,"eventType":"Update","uri":"/u"}])");
}

// How the fixture's pushes and endings look from the program's side.
TEST_F(WebsocketTest, FixturePushesAndEndings) {
  namespace websocket = boost::beast::websocket;
  struct Read {
    boost::beast::error_code ec;
    bool text = false;
    std::string data;
  };
  auto socket = connect(lcu.credentials());
  ASSERT_TRUE(socket) << socket.error();
  EventSocket& ws = *socket.value();
  auto read = [&] {
    return io.run_on(ws.get_executor(), [&]() -> Await<Read> {
      Read out;
      boost::beast::flat_buffer buffer;
      co_await ws.async_read(buffer,
                             boost::asio::redirect_error(boost::asio::use_awaitable, out.ec));
      out.text = ws.got_text();
      out.data = boost::beast::buffers_to_string(buffer.data());
      co_return out;
    });
  };
  ASSERT_TRUE(lcu.ping());
  // The ping is queued first, so the first read must answer it and go on to the binary frame
  // behind it.
  ASSERT_TRUE(lcu.push_binary("\x01\x02"));
  ASSERT_TRUE(lcu.push_text("after"));
  Read binary = read();  // the ping is answered inside the read
  ASSERT_FALSE(binary.ec) << binary.ec.message();
  EXPECT_FALSE(binary.text);
  EXPECT_EQ(binary.data, "\x01\x02");
  Read text = read();
  EXPECT_TRUE(text.text);
  EXPECT_EQ(text.data, "after");

  ASSERT_TRUE(lcu.close_websocket());
  // A close from the fixture shows up as websocket::error::closed on the next read.
  EXPECT_EQ(read().ec, websocket::error::closed);
  // Waits until the fixture has let go of the first socket before the second opening.
  EXPECT_TRUE(lcu.wait_for_no_open_websocket());

  auto second = connect(lcu.credentials());
  ASSERT_TRUE(second) << second.error();
  EventSocket& dropped = *second.value();
  // A drop ends the connection without a close handshake, so the read fails with some error other
  // than closed.
  ASSERT_TRUE(lcu.drop_websocket());
  auto ec = io.run_on(dropped.get_executor(), [&]() -> Await<boost::beast::error_code> {
    boost::beast::error_code out;
    boost::beast::flat_buffer buffer;
    co_await dropped.async_read(buffer,
                                boost::asio::redirect_error(boost::asio::use_awaitable, out));
    co_return out;
  });
  EXPECT_TRUE(ec);
  EXPECT_NE(ec, websocket::error::closed);
  // Both openings in this test are counted, the closed one included.
  EXPECT_EQ(lcu.websocket_count(), 2u);
}

TEST_F(WebsocketTest, FailuresToOpenAreUnreachable) {
  struct Case {
    const char* name;
    std::function<LcuCredentials()> arrange;
    const char* expected_text;  // part of the websocket layer's text, or empty
  };
  // Each arrange step changes the fixture or the client and returns the credentials to try. Its
  // effects stay for the later cases: the foreign authority replaces the fixture's client, and
  // stopping the fixture must come last, since no case could connect after it.
  const Case cases[] = {
      {"upgrade refused",
       [&] {
         lcu.refuse_upgrade(403);
         return lcu.credentials();
       },
       "declined"},
      {"wrong token",
       [&] {
         lcu.refuse_upgrade(std::nullopt);
         return LcuCredentials{lcu.port(), "nope"};
       },
       "declined"},
      {"foreign authority",
       [&] {
         client = build_http_client(io.executor(), fake::CertificateAuthority::generate().cert_pem)
                      .value();
         return lcu.credentials();
       },
       "certificate verify failed"},
      {"connection refused",
       [&] {
         LcuCredentials credentials = lcu.credentials();
         lcu.stop();
         return credentials;
       },
       "Connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto socket = connect(c.arrange());
    ASSERT_FALSE(socket);
    EXPECT_EQ(socket.error().rfind("Client injoignable : ", 0), 0u) << socket.error();
    EXPECT_NE(socket.error().find(c.expected_text), std::string::npos) << socket.error();
    // The error text must never echo the token.
    EXPECT_EQ(socket.error().find(kToken), std::string::npos);
  }
}

// The time limit, whichever step it stops: the time-out text every time, on
// several worker threads, among many openings at once.
TEST_F(WebsocketTest, OpeningsThatRunOutOfTimeGiveTheTimeOutText) {
  struct Case {
    const char* name;
    std::function<void(bool)> stall;
  };
  const Case cases[] = {
      {"no TLS handshake", [&](bool on) { lcu.stall_tls(on); }},
      {"no answer to the upgrade", [&](bool on) { lcu.stall_upgrades(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stall stays on for the whole batch and is switched off before the next case, so stalls
    // never stack.
    c.stall(true);
    // kTimeOutRepeats openings run at once, and expect_all_timed_out requires each one to give the
    // time-out text.
    test::expect_all_timed_out(io.run_together(
        test::kTimeOutRepeats, [&](int) -> Await<Result<std::unique_ptr<EventSocket>>> {
          co_return co_await connect_websocket(client, lcu.credentials());
        }));
    c.stall(false);
  }
}

}  // namespace
}  // namespace corvane
