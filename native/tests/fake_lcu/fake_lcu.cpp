#include "fake_lcu.hpp"

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "certificates.hpp"

namespace corvane::fake {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using WsStream = websocket::stream<TlsStream>;

// Standard base64 with '=' padding, used to build the Basic authorization value. Full 3-byte
// groups become 4 characters each.
std::string base64(std::string_view text) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= text.size(); i += 3) {
    unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                 (static_cast<unsigned char>(text[i + 1]) << 8) |
                 static_cast<unsigned char>(text[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += alphabet[(n >> shift) & 63];
  }
  // A leftover of 1 or 2 bytes becomes 2 or 3 characters, padded to 4. For example, "riot" ends
  // with one leftover byte and gets "==".
  std::size_t rest = text.size() - i;
  if (rest > 0) {
    unsigned n = static_cast<unsigned char>(text[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(text[i + 1]) << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// --- Answer -----------------------------------------------------------------

Answer Answer::json(unsigned status, std::string body) {
  Answer a;
  a.status = status;
  a.body = std::move(body);
  return a;
}
Answer Answer::close() {
  Answer a;
  a.kind = Kind::Close;
  return a;
}
Answer Answer::silent() {
  Answer a;
  a.kind = Kind::Silent;
  return a;
}
// The head declares the full Content-Length but only sent_body_bytes of the body follow.
// stall_body then keeps the connection open, while cut_body closes it.
Answer Answer::stall_body(unsigned status, std::string body, std::size_t sent_body_bytes) {
  Answer a = json(status, std::move(body));
  a.kind = Kind::StallBody;
  a.sent_body_bytes = sent_body_bytes;
  return a;
}
Answer Answer::cut_body(unsigned status, std::string body, std::size_t sent_body_bytes) {
  Answer a = json(status, std::move(body));
  a.kind = Kind::CutBody;
  a.sent_body_bytes = sent_body_bytes;
  return a;
}
// Both helpers return modified copies, so a base answer can be reused. Interim statuses accumulate
// in call order and are all sent before the final head.
Answer Answer::after(std::chrono::milliseconds wait) const {
  Answer a = *this;
  a.delay = wait;
  return a;
}
Answer Answer::after_interim(unsigned status) const {
  Answer a = *this;
  a.interim_statuses.push_back(status);
  return a;
}

// Header names are compared without regard to case, and the first match wins. The four-iterator
// std::equal never matches names of different lengths.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return value;
  }
  return std::nullopt;
}

// --- the server -------------------------------------------------------------

namespace {

// One queued WebSocket action. CloseWithoutTlsNotice goes around the WebSocket layer entirely.
struct Outgoing {
  enum class Kind { Text, Binary, Ping, Close, CloseWithoutTlsNotice } kind;
  std::string data;
};

// queue and writing are touched only on the session's strand. open is read by other threads under
// Impl::mutex. ws owns the TLS stream moved out of serve.
struct WsSession {
  WsSession(TlsStream stream, Strand strand) : ws(std::move(stream)), strand(std::move(strand)) {}
  WsStream ws;
  Strand strand;
  std::deque<Outgoing> queue;  // touched on the strand only
  bool writing = false;        // touched on the strand only
  bool open = true;            // guarded by Impl::mutex
};

// The head is written by hand so that Content-Length can state the full body even when stall and
// cut answers send less of it.
std::string raw_head(unsigned status, const std::string& content_type, std::size_t length) {
  std::string reason(http::obsolete_reason(static_cast<http::status>(status)));
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + content_type +
         "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// An interim head carries only the status line, followed by the blank line.
std::string interim_head(unsigned status) {
  std::string reason(http::obsolete_reason(static_cast<http::status>(status)));
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n\r\n";
}

// Only quotes and backslashes are escaped, so the inputs here are plain text.
std::string json_message(std::string_view text) {
  std::string out = "{\"message\":\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"}";
}

}  // namespace

struct FakeLcu::Impl {
  // Uses the supplied authority or generates one. The expected header is "Basic " followed by
  // base64 of "riot:" and the token.
  explicit Impl(Options opts)
      : options(std::move(opts)),
        authority(options.ca
                      ? *options.ca
                      : CertificateAuthority::generate("Fake League Client Root", options.sha1)),
        expected_authorization("Basic " + base64("riot:" + options.token)),
        tls(asio::ssl::context::tls_server) {
    ServerCertificate server = issue_server_certificate(authority);
    // Set before the chain is loaded, since the context's security level governs which
    // certificates it will use, and a SHA-1-signed chain needs level 0.
    if (authority.sha1) SSL_CTX_set_security_level(tls.native_handle(), 0);
    tls.use_certificate_chain(asio::buffer(server.cert_pem));
    tls.use_private_key(asio::buffer(server.key_pem), asio::ssl::context::pem);

    io = std::make_unique<asio::io_context>();
    acceptor = std::make_unique<tcp::acceptor>(*io);
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), options.port);
    acceptor->open(endpoint.protocol());
    acceptor->set_option(asio::socket_base::reuse_address(true));
    acceptor->bind(endpoint);
    acceptor->listen();
    // The port actually bound is read back, so it is known even when options.port lets the system
    // choose.
    bound_port = acceptor->local_endpoint().port();
    // The accept loop is spawned before the threads start. With two threads, connections run
    // concurrently, which is why each connection has a strand of its own.
    asio::co_spawn(*io, accept_loop(), asio::detached);
    for (int i = 0; i < 2; ++i) threads.emplace_back([this] { io->run(); });
  }

  ~Impl() { stop(); }

  // Repeat calls do nothing, because stop_mutex serializes them and io is null after the first.
  // The io_context is stopped and the threads joined before sessions are marked closed and the
  // acceptor and io_context are destroyed, so no handler can run during teardown.
  void stop() {
    std::lock_guard stop_lock(stop_mutex);
    if (!io) return;
    io->stop();
    for (auto& t : threads) t.join();
    threads.clear();
    {
      std::lock_guard lock(mutex);
      for (auto& weak : sessions)
        if (auto s = weak.lock()) s->open = false;
      sessions.clear();
    }
    acceptor.reset();
    io.reset();  // destroys every pending connection
    // Wakes any waiter so it rechecks the sessions, which are now all closed.
    changed.notify_all();
  }

  // Each socket is accepted onto a fresh strand that its serve coroutine then uses. Other accept
  // errors are skipped, while an abort or a closed acceptor ends the loop.
  asio::awaitable<void> accept_loop() {
    for (;;) {
      Strand strand = asio::make_strand(*io);
      beast::error_code ec;
      tcp::socket socket =
          co_await acceptor->async_accept(strand, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor->is_open()) co_return;
        continue;
      }
      asio::co_spawn(strand, serve(std::move(socket), strand), asio::detached);
    }
  }

  // Answers are kept in a queue per exact method and target, query string included. The last
  // answer is never popped, so a sequence [a, b] answers a and then b for every later request, and
  // an empty queue counts as no route.
  std::optional<Answer> route_for(const std::string& method, const std::string& target) {
    std::lock_guard lock(mutex);
    auto it = routes.find({method, target});
    if (it == routes.end() || it->second.empty()) return std::nullopt;
    Answer answer = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    return answer;
  }

  // Headers are copied in the order they were received.
  static RecordedRequest to_record(const http::request<http::string_body>& req) {
    RecordedRequest rec;
    rec.method = std::string(req.method_string());
    rec.target = std::string(req.target());
    for (const auto& field : req)
      rec.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    rec.body = req.body();
    return rec;
  }

  // Waits until the peer closes (or the server stops), reading and dropping
  // whatever it sends.
  template <class Stream>
  static asio::awaitable<void> hold(Stream& stream) {
    char sink[512];
    for (;;) {
      beast::error_code ec;
      co_await stream.async_read_some(asio::buffer(sink),
                                      asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
    }
  }

  // Reads one flag under the mutex. Taking it by reference lets one helper serve both tls_stalled
  // and upgrades_stalled.
  bool read_locked(const bool& which) {
    std::lock_guard lock(mutex);
    return which;
  }

  asio::awaitable<void> serve(tcp::socket socket, Strand strand) {
    try {
      // A stall before TLS holds the raw socket without a handshake, so the client's TLS handshake
      // hangs.
      if (read_locked(tls_stalled)) {
        co_await hold(socket);
        co_return;
      }
      TlsStream stream(std::move(socket), tls);
      beast::error_code ec;
      co_await stream.async_handshake(asio::ssl::stream_base::server,
                                      asio::redirect_error(asio::use_awaitable, ec));
      // A failed handshake ends the connection silently.
      if (ec) co_return;
      beast::flat_buffer buffer;
      for (;;) {
        // Each request gets a fresh parser, while the buffer persists so bytes already read past
        // one request are not lost.
        http::request_parser<http::string_body> parser;
        parser.body_limit(64u * 1024 * 1024);
        co_await http::async_read(stream, buffer, parser,
                                  asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;
        http::request<http::string_body> req = parser.release();
        RecordedRequest rec = to_record(req);
        // A missing header compares unequal, so such a request is unauthorized.
        bool authorized = rec.header("authorization") == expected_authorization;

        if (websocket::is_upgrade(req)) {
          std::optional<unsigned> refusal;
          {
            std::lock_guard lock(mutex);
            // Every upgrade is recorded before the stall check and whatever its outcome.
            upgrades.push_back(rec);
            refusal = refused_upgrade;
          }
          changed.notify_all();
          if (read_locked(upgrades_stalled)) {
            co_await hold(stream);
            co_return;
          }
          // Missing credentials turn into 401 even over a scripted refusal. A scripted refusal in
          // turn comes before the 404 for any target other than "/".
          if (!authorized) refusal = 401;
          if (!refusal && req.target() != "/") refusal = 404;
          if (refusal) {
            std::string body = json_message("upgrade refused");
            std::string text = raw_head(*refusal, "application/json", body.size()) + body;
            co_await asio::async_write(stream, asio::buffer(text),
                                       asio::redirect_error(asio::use_awaitable, ec));
            // After a refusal, the TCP connection is closed without a TLS shutdown.
            beast::get_lowest_layer(stream).close();
            co_return;
          }
          auto session = std::make_shared<WsSession>(std::move(stream), strand);
          // The handshake times out after 30 seconds. An open connection has no idle timeout and
          // gets no keep-alive pings.
          session->ws.set_option(websocket::stream_base::timeout{
              std::chrono::seconds(30), websocket::stream_base::none(), false});
          // Registered before the handshake ends, so that frames pushed as soon
          // as the program has its socket are queued until the accept is done.
          session->writing = true;
          {
            std::lock_guard lock(mutex);
            sessions.push_back(session);
          }
          // The accept reuses the upgrade request already read by the HTTP parser.
          co_await session->ws.async_accept(req, asio::redirect_error(asio::use_awaitable, ec));
          {
            std::lock_guard lock(mutex);
            if (ec) {
              // A failed accept is marked closed so that push calls skip it.
              session->open = false;
            } else {
              ++accepted_websockets;
            }
          }
          changed.notify_all();
          if (ec) co_return;
          // While writing was true, pushes only queued their items. If any arrived during the
          // handshake, a writer starts now; otherwise writing is cleared so that the next push
          // starts one.
          if (session->queue.empty()) {
            session->writing = false;
          } else {
            asio::co_spawn(strand, write_queue(session), asio::detached);
          }
          co_await read_websocket(session);
          co_return;
        }

        {
          // Plain requests are recorded before the answer is chosen, so 401 and 404 requests are
          // recorded too.
          std::lock_guard lock(mutex);
          recorded.push_back(rec);
        }
        changed.notify_all();

        Answer answer;
        // Missing credentials get 401, then a scripted route applies, and otherwise a 404 names
        // the method and target.
        if (!authorized) {
          answer = Answer::json(401, json_message("Invalid credentials"));
        } else if (auto scripted = route_for(rec.method, rec.target)) {
          answer = *scripted;
        } else {
          answer = Answer::json(404, json_message("No route for " + rec.method + " " + rec.target));
        }

        // The delay runs on the connection's strand, and a timer error does not stop the answer.
        if (answer.delay.count() > 0) {
          asio::steady_timer timer(strand, answer.delay);
          co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        }
        for (unsigned status : answer.interim_statuses) {
          std::string text = interim_head(status);
          co_await asio::async_write(stream, asio::buffer(text),
                                     asio::redirect_error(asio::use_awaitable, ec));
          if (ec) co_return;
        }
        // Clamped so that a byte count larger than the body sends the whole body.
        std::size_t sent = std::min(answer.sent_body_bytes, answer.body.size());
        switch (answer.kind) {
          case Answer::Kind::Respond: {
            std::string text =
                raw_head(answer.status, answer.content_type, answer.body.size()) + answer.body;
            co_await asio::async_write(stream, asio::buffer(text),
                                       asio::redirect_error(asio::use_awaitable, ec));
            if (ec) co_return;
            // Without keep-alive, the TLS session is shut down and the connection ends. Otherwise
            // the loop reads the next request.
            if (!req.keep_alive()) {
              co_await stream.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
              co_return;
            }
            break;
          }
          // Drops the TCP connection without sending any response.
          case Answer::Kind::Close:
            beast::get_lowest_layer(stream).close();
            co_return;
          // Reads and discards whatever the peer sends until it closes.
          case Answer::Kind::Silent:
            co_await hold(stream);
            co_return;
          case Answer::Kind::StallBody:
          case Answer::Kind::CutBody: {
            std::string text = raw_head(answer.status, answer.content_type, answer.body.size()) +
                               answer.body.substr(0, sent);
            co_await asio::async_write(stream, asio::buffer(text),
                                       asio::redirect_error(asio::use_awaitable, ec));
            // A failed write ends a stalled answer by closing the connection too.
            if (answer.kind == Answer::Kind::CutBody || ec) {
              beast::get_lowest_layer(stream).close();
            } else {
              co_await hold(stream);
            }
            co_return;
          }
        }
      }
    } catch (const std::exception&) {
      // a broken connection ends its own coroutine only
    }
  }

  // Records text frames only, so binary frames are read and dropped. Any read error, including a
  // close, marks the session closed and wakes the waiters.
  asio::awaitable<void> read_websocket(std::shared_ptr<WsSession> session) {
    for (;;) {
      beast::flat_buffer buffer;
      beast::error_code ec;
      co_await session->ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
      if (session->ws.got_text()) {
        {
          std::lock_guard lock(mutex);
          texts.push_back(beast::buffers_to_string(buffer.data()));
        }
        changed.notify_all();
      }
    }
    {
      std::lock_guard lock(mutex);
      session->open = false;
    }
    changed.notify_all();
  }

  // Drains the queue one item at a time on the strand. Items pushed during a write are appended
  // and picked up by the same loop. Clearing writing at the end lets the next push start a new
  // writer.
  static asio::awaitable<void> write_queue(std::shared_ptr<WsSession> session) {
    while (!session->queue.empty()) {
      Outgoing item = std::move(session->queue.front());
      session->queue.pop_front();
      beast::error_code ec;
      auto token = asio::redirect_error(asio::use_awaitable, ec);
      switch (item.kind) {
        case Outgoing::Kind::Text:
          // Text or binary mode is set before each frame, since one session can carry both.
          session->ws.text(true);
          co_await session->ws.async_write(asio::buffer(item.data), token);
          break;
        case Outgoing::Kind::Binary:
          session->ws.binary(true);
          co_await session->ws.async_write(asio::buffer(item.data), token);
          break;
        case Outgoing::Kind::Ping:
          co_await session->ws.async_ping({}, token);
          break;
        case Outgoing::Kind::Close:
          co_await session->ws.async_close(websocket::close_code::normal, token);
          break;
        case Outgoing::Kind::CloseWithoutTlsNotice: {
          // An unmasked close frame with the code 1000, written past the
          // websocket layer, then the end of sending, with no TLS shutdown.
          static constexpr unsigned char close_frame[] = {0x88, 0x02, 0x03, 0xE8};
          co_await asio::async_write(session->ws.next_layer(), asio::buffer(close_frame), token);
          beast::error_code ignored;
          beast::get_lowest_layer(session->ws)
              .socket()
              .shutdown(tcp::socket::shutdown_send, ignored);
          break;
        }
      }
      // After an error, the remaining items are discarded, which also ends the loop.
      if (ec) session->queue.clear();
    }
    session->writing = false;
  }

  // A snapshot taken under the lock. Expired weak pointers are skipped but not pruned.
  std::vector<std::shared_ptr<WsSession>> open_sessions() {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<WsSession>> out;
    for (auto& weak : sessions)
      if (auto s = weak.lock(); s && s->open) out.push_back(std::move(s));
    return out;
  }

  // Each target session gets its own copy of the item, queued on its strand. The result tells only
  // whether any session was open at call time, not whether the frame arrived.
  bool send(Outgoing item) {
    auto targets = open_sessions();
    for (auto& session : targets) {
      asio::post(session->strand, [session, item] {
        session->queue.push_back(item);
        if (!session->writing) {
          session->writing = true;
          asio::co_spawn(session->strand, write_queue(session), asio::detached);
        }
      });
    }
    return !targets.empty();
  }

  // The predicate is evaluated under the mutex. The result is false if the timeout passes first.
  template <class Pred>
  bool wait(std::chrono::milliseconds timeout, Pred pred) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, pred);
  }

  Options options;
  CertificateAuthority authority;
  std::string expected_authorization;
  asio::ssl::context tls;
  std::uint16_t bound_port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<std::pair<std::string, std::string>, std::deque<Answer>> routes;
  std::vector<RecordedRequest> recorded;
  std::vector<RecordedRequest> upgrades;
  std::optional<unsigned> refused_upgrade;
  bool upgrades_stalled = false;
  bool tls_stalled = false;
  std::vector<std::string> texts;
  // Sessions are owned by their coroutines, so a finished session's pointer expires here.
  std::vector<std::weak_ptr<WsSession>> sessions;
  // Counts only completed WebSocket handshakes, never decreasing.
  std::size_t accepted_websockets = 0;

  // Kept apart from mutex because stop joins threads whose handlers take mutex.
  std::mutex stop_mutex;
  std::unique_ptr<asio::io_context> io;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::vector<std::thread> threads;
};

// --- FakeLcu ----------------------------------------------------------------

FakeLcu::FakeLcu() : FakeLcu(Options{}) {}
FakeLcu::FakeLcu(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}
// Stops before Impl is destroyed. The Impl destructor would also call stop, which then does
// nothing.
FakeLcu::~FakeLcu() {
  impl_->stop();
}

std::uint16_t FakeLcu::port() const {
  return impl_->bound_port;
}
const std::string& FakeLcu::token() const {
  return impl_->options.token;
}
LcuCredentials FakeLcu::credentials() const {
  return {port(), token()};
}
const std::string& FakeLcu::ca_pem() const {
  return impl_->authority.cert_pem;
}
const CertificateAuthority& FakeLcu::ca() const {
  return impl_->authority;
}

// Replaces any sequence with a single answer repeated for every request.
void FakeLcu::set_route(std::string method, std::string target, Answer answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[{std::move(method), std::move(target)}] = {std::move(answer)};
}

// An empty vector leaves a route with no answers, which route_for treats as missing, so requests
// get 404.
void FakeLcu::set_route_sequence(std::string method, std::string target,
                                 std::vector<Answer> answers) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[{std::move(method), std::move(target)}] =
      std::deque<Answer>(answers.begin(), answers.end());
}

// Later requests to this method and target get the fake's 404.
void FakeLcu::clear_route(const std::string& method, const std::string& target) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes.erase({method, target});
}

std::vector<RecordedRequest> FakeLcu::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

void FakeLcu::clear_requests() {
  std::lock_guard lock(impl_->mutex);
  impl_->recorded.clear();
}

// Counts every request recorded since the last clear_requests, not just new ones.
bool FakeLcu::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  return impl_->wait(timeout, [&] { return impl_->recorded.size() >= count; });
}

std::vector<RecordedRequest> FakeLcu::upgrade_requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->upgrades;
}

// nullopt lets upgrades through again, subject to the credential and path checks.
void FakeLcu::refuse_upgrade(std::optional<unsigned> status) {
  std::lock_guard lock(impl_->mutex);
  impl_->refused_upgrade = status;
}

// Affects only upgrades that arrive later. Connections already held stay held.
void FakeLcu::stall_upgrades(bool stall) {
  std::lock_guard lock(impl_->mutex);
  impl_->upgrades_stalled = stall;
}

// Affects only new connections. Connections already held stay held.
void FakeLcu::stall_tls(bool stall) {
  std::lock_guard lock(impl_->mutex);
  impl_->tls_stalled = stall;
}

std::size_t FakeLcu::websocket_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepted_websockets;
}

std::size_t FakeLcu::open_websocket_count() const {
  return impl_->open_sessions().size();
}

bool FakeLcu::wait_for_websockets(std::size_t count, std::chrono::milliseconds timeout) const {
  return impl_->wait(timeout, [&] { return impl_->accepted_websockets >= count; });
}

// True once no recorded session is both alive and open.
bool FakeLcu::wait_for_no_open_websocket(std::chrono::milliseconds timeout) const {
  return impl_->wait(timeout, [&] {
    return std::none_of(impl_->sessions.begin(), impl_->sessions.end(), [](const auto& weak) {
      auto s = weak.lock();
      return s && s->open;
    });
  });
}

// The text frames received from clients, in arrival order.
std::vector<std::string> FakeLcu::subscriptions() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->texts;
}

bool FakeLcu::wait_for_subscriptions(std::size_t count, std::chrono::milliseconds timeout) const {
  return impl_->wait(timeout, [&] { return impl_->texts.size() >= count; });
}

bool FakeLcu::push_text(std::string frame) {
  return impl_->send({Outgoing::Kind::Text, std::move(frame)});
}

// Builds [8, topic, {"data", "eventType", "uri"}]. data_json is inserted raw and must already be
// valid JSON. The other strings have only quotes and backslashes escaped.
bool FakeLcu::push_event(std::string_view topic, std::string_view uri, std::string_view event_type,
                         std::string_view data_json) {
  auto quoted = [](std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  };
  std::string frame = "[8," + quoted(topic) + ",{\"data\":" + std::string(data_json) +
                      ",\"eventType\":" + quoted(event_type) + ",\"uri\":" + quoted(uri) + "}]";
  return push_text(std::move(frame));
}

bool FakeLcu::push_binary(std::string bytes) {
  return impl_->send({Outgoing::Kind::Binary, std::move(bytes)});
}

bool FakeLcu::ping() {
  return impl_->send({Outgoing::Kind::Ping, {}});
}

bool FakeLcu::close_websocket() {
  return impl_->send({Outgoing::Kind::Close, {}});
}

bool FakeLcu::close_websocket_without_tls_notice() {
  return impl_->send({Outgoing::Kind::CloseWithoutTlsNotice, {}});
}

// Shuts down and closes the TCP socket on each session's strand, with no close frame or TLS
// notice. The session's read loop then fails and marks it closed.
bool FakeLcu::drop_websocket() {
  auto targets = impl_->open_sessions();
  for (auto& session : targets) {
    asio::post(session->strand, [session] {
      beast::error_code ec;
      auto& socket = beast::get_lowest_layer(session->ws).socket();
      socket.shutdown(tcp::socket::shutdown_both, ec);
      socket.close(ec);
    });
  }
  return !targets.empty();
}

// Ends every connection. Requests made later fail at the transport level.
void FakeLcu::stop() {
  impl_->stop();
}

}  // namespace corvane::fake
