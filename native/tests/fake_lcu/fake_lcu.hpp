// A stand-in for the League client in tests: an HTTPS server and a websocket
// over TLS on one port of 127.0.0.1, with a certificate authority of its own.
// It runs on its own I/O threads; every member function is thread-safe.
//
// Usage inside a GoogleTest test:
//
//   corvane::fake::FakeLcu lcu;   // random port, token "fake-token", fresh CA
//   lcu.set_route("GET", "/lol-gameflow/v1/gameflow-phase", Answer::json(200, R"("Lobby")"));
//   lcu.set_route("GET", "/slow", Answer::json(200, "{}").after(std::chrono::seconds(5)));
//   lcu.set_route("GET", "/gone", Answer::close());
//
//   // the program side trusts the fixture's authority:
//   auto client = corvane::build_http_client(executor, lcu.ca_pem()).value();
//   ... co_await corvane::lcu_request(client, lcu.credentials(), HttpMethod::Get, "/x");
//
//   ASSERT_TRUE(lcu.wait_for_requests(1));
//   RecordedRequest r = lcu.requests().at(0);       // method, target, headers, body
//   r.header("authorization");                       // case-insensitive look-up
//
//   // the event websocket on "/":
//   ASSERT_TRUE(lcu.wait_for_subscriptions(3));     // text frames the client sent
//   lcu.push_event("OnJsonApiEvent_lol-gameflow_v1_gameflow-phase",
//                  "/lol-gameflow/v1/gameflow-phase", "Update", R"("ChampSelect")");
//   lcu.push_text("[8, ...]");  lcu.push_binary("..."); lcu.ping();
//   lcu.close_websocket();      // clean close handshake
//   lcu.drop_websocket();       // TCP connection cut, no close frame
//   lcu.refuse_upgrade(403);    // later upgrades answered 403 instead of 101
//   lcu.stall_upgrades(true);   // later upgrades never answered
//   lcu.stall_tls(true);        // later connections never get a TLS handshake
//
//   lcu.stop();                 // closes every connection; the port then refuses
//
// Unscripted paths answer 404 with {"message":"..."}; a request without the
// right basic authentication (user "riot", the token) answers 401.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lcu/credentials.hpp"

namespace corvane::fake {

// A certificate authority in PEM form (certificate and private key).
struct CertificateAuthority {
  std::string cert_pem;
  std::string key_pem;

  // A fresh self-signed authority (EC P-256). With `sha1` its own signature and
  // every certificate it issues are signed with SHA-1, like the real client's.
  static CertificateAuthority generate(std::string_view common_name = "Fake League Client Root",
                                       bool sha1 = false);
  // Reads ca.pem and ca.key of `dir`; nothing when they cannot be read.
  static std::optional<CertificateAuthority> load(const std::string& dir);
  // Writes ca.pem and ca.key into `dir` (created if needed); false on failure.
  bool save(const std::string& dir) const;

  bool sha1 = false;
};

// How one scripted method + target is answered.
struct Answer {
  enum class Kind {
    Respond,    // head and whole body
    Close,      // close the connection without answering
    Silent,     // never answer (the connection stays open)
    StallBody,  // head announcing the whole body, `sent_body_bytes` of it, then nothing more
    CutBody,  // head announcing the whole body, `sent_body_bytes` of it, then the TCP connection is
              // cut
  };

  Kind kind = Kind::Respond;
  unsigned status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0};  // wait before anything is sent
  std::size_t sent_body_bytes = 0;
  std::vector<unsigned> interim_statuses;  // 1xx heads sent before the answer's own head

  static Answer json(unsigned status, std::string body);
  static Answer close();
  static Answer silent();
  static Answer stall_body(unsigned status, std::string body, std::size_t sent_body_bytes);
  static Answer cut_body(unsigned status, std::string body, std::size_t sent_body_bytes);
  Answer after(std::chrono::milliseconds wait) const;
  // The answer preceded by an interim head of `status` (100, 103, ...).
  Answer after_interim(unsigned status) const;
};

struct RecordedRequest {
  std::string method;                                        // "GET", "POST", ...
  std::string target;                                        // the path with its query, as sent
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
  std::string body;

  // The first header of that name (compared without case), or nothing.
  std::optional<std::string> header(std::string_view name) const;
};

class FakeLcu {
 public:
  struct Options {
    std::string token = "fake-token";
    std::uint16_t port = 0;                  // 0: a free port
    std::optional<CertificateAuthority> ca;  // none: a fresh one
    bool sha1 = false;                       // fresh CA and server certificate signed with SHA-1
  };

  FakeLcu();
  explicit FakeLcu(Options options);
  ~FakeLcu();
  FakeLcu(const FakeLcu&) = delete;
  FakeLcu& operator=(const FakeLcu&) = delete;

  std::uint16_t port() const;
  const std::string& token() const;
  LcuCredentials credentials() const;  // {port(), token()}
  const std::string& ca_pem() const;   // the authority the program must trust
  const CertificateAuthority& ca() const;

  // --- HTTPS ---------------------------------------------------------------
  // Scripts `method` + `target` (the path with its query, exact match).
  void set_route(std::string method, std::string target, Answer answer);
  // Answers the first requests with `answers` in order; the last one then
  // answers every later request (e.g. a failure, then a success).
  void set_route_sequence(std::string method, std::string target, std::vector<Answer> answers);
  void clear_route(const std::string& method, const std::string& target);
  std::vector<RecordedRequest> requests() const;  // every HTTP request so far, in order
  void clear_requests();
  // True once at least `count` HTTP requests were recorded.
  bool wait_for_requests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // --- websocket on "/" --------------------------------------------------
  // Upgrade requests (accepted or not), in order.
  std::vector<RecordedRequest> upgrade_requests() const;
  // Later upgrades are answered with `status` (nothing: accepted again).
  void refuse_upgrade(std::optional<unsigned> status);
  // Later upgrades get no answer at all; the connection stays open.
  void stall_upgrades(bool stall);
  std::size_t websocket_count() const;       // websockets accepted so far
  std::size_t open_websocket_count() const;  // of those, still open
  bool wait_for_websockets(std::size_t count,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until no accepted websocket is open any more.
  bool wait_for_no_open_websocket(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Every text frame received from the program, in order.
  std::vector<std::string> subscriptions() const;
  bool wait_for_subscriptions(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Each sends to every open websocket; false when none is open.
  bool push_text(std::string frame);
  // [8,"<topic>",{"data":<data_json>,"eventType":"<type>","uri":"<uri>"}]
  bool push_event(std::string_view topic, std::string_view uri, std::string_view event_type,
                  std::string_view data_json);
  bool push_binary(std::string bytes);
  bool ping();
  bool close_websocket();  // close frame, then the connection ends
  // Close frame, then the TCP connection is ended without the TLS layer's own
  // closing notice.
  bool close_websocket_without_tls_notice();
  bool drop_websocket();  // the TCP connection is cut at once

  // Later connections are accepted but get no TLS handshake: the server says
  // nothing and keeps them open.
  void stall_tls(bool stall);

  // Stops serving: every connection is closed and the port refuses. Idempotent.
  void stop();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// Base64 (standard alphabet, padded) of `text`, written here independently of
// the program's own encoder.
std::string base64(std::string_view text);

}  // namespace corvane::fake
