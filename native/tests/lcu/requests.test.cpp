/*
 * Tests lcu_request and lcu_get against the in-process fake from ClientAgainstFake. They check how
 * status codes and bodies become a Json value or an error text, which headers and bodies go out,
 * and how time-outs, refused or closed connections and a foreign certificate authority are worded.
 * Each test sets routes on the fake first, then requests, and may read lcu.requests() to see what
 * arrived. Requests run on the IoRunner's worker threads and block the test until they end, except
 * where several start together to show that they overlap.
 */
#include <gtest/gtest.h>

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/co_spawn.hpp>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <variant>

#include "client_fixture.hpp"
#include "fake_lcu.hpp"
#include "io_runner.hpp"
#include "lcu/credentials.hpp"
#include "lcu/http_client.hpp"
#include "lcu/requests.hpp"

namespace corvane {
namespace {

using fake::Answer;
using fake::FakeLcu;
using test::Await;
using namespace std::chrono_literals;

// The fixture's token, used to build the expected Authorization value and to check that error
// texts never contain it.
constexpr const char* kToken = test::kFakeToken;

// Helpers that run one request to its end on the fixture's io and hand back its Result.
class LcuRequestTest : public test::ClientAgainstFake {
 protected:
  // The lambda captures path and body by reference; io.run blocks until the awaitable ends, so
  // both outlive the request, as Await's comment requires.
  Result<Json> request(HttpMethod method, const std::string& path,
                       std::optional<Json> body = std::nullopt) {
    return io.run([&]() -> Await<Result<Json>> {
      co_return co_await lcu_request(client, lcu.credentials(), method, path, body);
    });
  }
  Result<Json> get(const std::string& path) { return request(HttpMethod::Get, path); }
};

// Only the token varies, and the port given is arbitrary. The token lengths cover each remainder
// modulo 3, so every amount of Base64 padding is checked.
TEST(BasicAuthorization, EncodesRiotAndTheTokenPadded) {
  struct Case {
    const char* token;
    const char* expected;
  };
  for (const Case& c :
       {Case{"", "Basic cmlvdDo="}, Case{"a", "Basic cmlvdDph"}, Case{"ab", "Basic cmlvdDphYg=="},
        Case{"abc", "Basic cmlvdDphYmM="}, Case{"t0k3n", "Basic cmlvdDp0MGszbg=="}}) {
    EXPECT_EQ(basic_authorization({1, c.token}), c.expected) << "token '" << c.token << "'";
  }
}

// What the client answers and what the program makes of it.
struct OutcomeCase {
  // Also becomes the route path once spaces are turned into dashes.
  const char* name;
  Answer answer;
  std::variant<Json, std::string> expected;  // a value, or an error text
};

// Builds a message with a lone 0xFF byte, which is never valid in UTF-8. The string is built by
// concatenation so that the hex escape cannot swallow the "b" after it.
std::string invalid_utf8_message() {
  return std::string(R"({"message":"a)") + "\xFF" + "b\"}";
}

// The cases pin the rules. Any status from 200 to 299 is success. A success body that is not
// exactly one JSON value, apart from surrounding white space, gives null. A failure reads as the
// status, a space, then either the string message member or the raw body. Invalid UTF-8 becomes
// the bytes in fffd. Interim heads are skipped, and a body cut short counts as empty.
TEST_F(LcuRequestTest, OutcomeFollowsStatusAndBody) {
  // The UTF-8 bytes of the Unicode replacement character U+FFFD, which invalid sequences are
  // expected to become.
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<OutcomeCase> cases = {
      {"json value", Answer::json(200, R"({"b":[1,2],"a":"x"})"), Json{{"a", "x"}, {"b", {1, 2}}}},
      {"white space around", Answer::json(201, " \r\n\t\"Lobby\" \n"), Json("Lobby")},
      {"empty 2xx", Answer::json(200, ""), Json(nullptr)},
      {"204", Answer::json(204, ""), Json(nullptr)},
      {"299 is success", Answer::json(299, "7"), Json(7)},
      {"not json", Answer::json(200, "hello"), Json(nullptr)},
      {"json then text", Answer::json(200, R"({"a":1} x)"), Json(nullptr)},
      {"two values", Answer::json(200, "1 2"), Json(nullptr)},
      {"message member", Answer::json(404, R"({"message":"introuvable","x":1})"),
       std::string("404 introuvable")},
      {"300 is failure", Answer::json(300, R"({"message":"m"})"), std::string("300 m")},
      {"message is a number", Answer::json(400, R"({"message":5})"),
       std::string(R"(400 {"message":5})")},
      {"no message member", Answer::json(403, R"({"error":"x"})"),
       std::string(R"(403 {"error":"x"})")},
      {"json string body", Answer::json(500, R"("oops")"), std::string(R"(500 "oops")")},
      {"json array body", Answer::json(500, R"(["a"])"), std::string(R"(500 ["a"])")},
      {"text body", Answer::json(502, "Bad gateway"), std::string("502 Bad gateway")},
      {"message then junk", Answer::json(400, R"({"message":"m"}!)"),
       std::string(R"(400 {"message":"m"}!)")},
      {"empty failure body", Answer::json(404, ""), std::string("404 ")},
      {"invalid utf-8 in message", Answer::json(400, invalid_utf8_message()),
       std::string("400 a" + fffd + "b")},
      {"invalid utf-8 in text", Answer::json(400, "a\xC3(\xE2\x82z\xF0\x9F"),
       std::string("400 a" + fffd + "(" + fffd + "z" + fffd)},
      {"invalid utf-8 in value", Answer::json(200, "[\"\xC0\xAF\xED\xA0\x80\"]"),
       Json::array({fffd + fffd + fffd + fffd + fffd})},
      {"valid utf-8 untouched", Answer::json(200, "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""),
       Json("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")},
      {"interim head, then the answer", Answer::json(200, "7").after_interim(100), Json(7)},
      {"interim heads, then a failure",
       Answer::json(404, R"({"message":"m"})").after_interim(100).after_interim(103),
       std::string("404 m")},
      {"body cut short, success", Answer::cut_body(200, R"({"a":1})", 3), Json(nullptr)},
      {"body cut short, failure", Answer::cut_body(404, R"({"message":"m"})", 5),
       std::string("404 ")},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own path so that an earlier route cannot answer a later case. For
    // example, "json value" becomes "/case/json-value".
    std::string path = std::string("/case/") + c.name;
    for (char& ch : path)
      if (ch == ' ') ch = '-';
    lcu.set_route("GET", path, c.answer);
    Result<Json> outcome = get(path);
    if (std::holds_alternative<Json>(c.expected)) {
      // When the kind is wrong, the streamed text shows the other alternative to explain the
      // failure.
      ASSERT_TRUE(outcome.has_value()) << outcome.error();
      EXPECT_EQ(outcome.value(), std::get<Json>(c.expected));
    } else {
      ASSERT_FALSE(outcome.has_value()) << outcome.value().dump();
      EXPECT_EQ(outcome.error(), std::get<std::string>(c.expected));
    }
  }
}

TEST_F(LcuRequestTest, SendsAuthorizationAndCompactJsonBody) {
  lcu.set_route("POST", "/lol-perks/v1/pages", Answer::json(200, "{}"));
  lcu.set_route("GET", "/m?begIndex=0&endIndex=20", Answer::json(200, "[]"));
  // nlohmann::json keeps object keys sorted, so the compact body sent lists current, name, perks
  // in that order whatever order the initializer uses.
  Json body = {{"name", "Corvane Ahri"}, {"perks", {8112, 8139}}, {"current", true}};
  ASSERT_TRUE(request(HttpMethod::Post, "/lol-perks/v1/pages", body));
  ASSERT_TRUE(get("/m?begIndex=0&endIndex=20"));

  auto seen = lcu.requests();
  ASSERT_EQ(seen.size(), 2u);
  // Built with the fake's own Base64 encoder, apart from basic_authorization, so that both sides
  // of the check do not share one encoding.
  const std::string authorization = "Basic " + fake::base64(std::string("riot:") + kToken);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/lol-perks/v1/pages");
  EXPECT_EQ(seen[0].header("Authorization"), authorization);
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].body, R"({"current":true,"name":"Corvane Ahri","perks":[8112,8139]})");
  // Host must name the loopback address and the fake's actual port.
  EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + std::to_string(lcu.port()));

  EXPECT_EQ(seen[1].target, "/m?begIndex=0&endIndex=20");
  EXPECT_EQ(seen[1].header("Authorization"), authorization);
  // A request without a body sends no Content-Type and an empty body.
  EXPECT_EQ(seen[1].header("Content-Type"), std::nullopt);
  EXPECT_EQ(seen[1].body, "");
}

TEST_F(LcuRequestTest, SendsEachMethod) {
  const std::pair<HttpMethod, const char*> methods[] = {{HttpMethod::Get, "GET"},
                                                        {HttpMethod::Post, "POST"},
                                                        {HttpMethod::Put, "PUT"},
                                                        {HttpMethod::Delete, "DELETE"},
                                                        {HttpMethod::Patch, "PATCH"}};
  // Each method gets its route on the same path just before its own request.
  for (auto [method, name] : methods) {
    lcu.set_route(name, "/x", Answer::json(200, "1"));
    EXPECT_TRUE(request(method, "/x")) << name;
  }
  auto seen = lcu.requests();
  ASSERT_EQ(seen.size(), 5u);
  // The fake records requests in arrival order. That order matches the table because each request
  // ends before the next one starts.
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].method, methods[i].second);
}

// The fake answers a token other than its own with 401, and that message passes through like any
// other failure.
TEST_F(LcuRequestTest, WrongTokenGetsTheClientsRefusal) {
  LcuCredentials wrong{lcu.port(), "other"};
  lcu.set_route("GET", "/x", Answer::json(200, "1"));
  auto outcome = io.run([&]() -> Await<Result<Json>> {
    co_return co_await lcu_request(client, wrong, HttpMethod::Get, "/x");
  });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "401 Invalid credentials");
}

// The 2-second limit, whichever step it stops: the time-out text every time,
// on several worker threads, among many requests at once.
TEST_F(LcuRequestTest, TimeOutsGiveTheTimeOutTextInEveryStep) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // Three ways to reach the limit: the TLS handshake never completes, the request is never
  // answered, or the answer comes 5 s late, past the 2 s limit.
  const Case cases[] = {
      {"no TLS handshake", [&] { lcu.stall_tls(true); }},
      {"never answers", [&] { lcu.set_route("GET", "/t", Answer::silent()); }},
      {"answers too late", [&] { lcu.set_route("GET", "/t", Answer::json(200, "1").after(5s)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // kTimeOutRepeats requests start at once, and each must end between 1.9 and 2.5 s after its
    // own start.
    test::expect_all_timed_out(
        io.run_together(test::kTimeOutRepeats, [&](int) -> Await<Result<Json>> {
          co_return co_await lcu_request(client, lcu.credentials(), HttpMethod::Get, "/t");
        }));
    // Only the first case stalls TLS, so the stall is lifted after every case; later cases replace
    // the route at /t.
    lcu.stall_tls(false);
  }
}

TEST_F(LcuRequestTest, ClosingWithoutAnswerIsUnreachable) {
  lcu.set_route("GET", "/t", Answer::close());
  Result<Json> outcome = get("/t");
  ASSERT_FALSE(outcome);
  // The wording of a dropped connection is not fixed. Only the prefix is checked, along with the
  // presence of some detail after it and the absence of the token.
  EXPECT_EQ(outcome.error().rfind("Client injoignable : ", 0), 0u) << outcome.error();
  EXPECT_GT(outcome.error().size(), std::string("Client injoignable : ").size());
  EXPECT_EQ(outcome.error().find(kToken), std::string::npos);
}

TEST_F(LcuRequestTest, LimitRunningOutDuringBodyCountsAsEmptyBody) {
  // The head comes late and the body never ends: the one 2-second limit counts
  // from the start, not afresh for the body.
  lcu.set_route("GET", "/ok", Answer::stall_body(200, R"({"a":1})", 3).after(1200ms));
  // This body stalls too, so it also runs into the limit; with an empty body, the error is the
  // status followed by a bare space.
  lcu.set_route("GET", "/ko", Answer::stall_body(503, R"({"message":"m"})", 4));
  // Traced: the head arrives at 1.2 s, the body never ends, and the request stops at the 2 s limit
  // instead of about 3.2 s.
  auto start = std::chrono::steady_clock::now();
  Result<Json> ok = get("/ok");
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, 1900ms);
  EXPECT_LE(elapsed, 2500ms);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok.value(), Json(nullptr));
  Result<Json> ko = get("/ko");
  ASSERT_FALSE(ko);
  EXPECT_EQ(ko.error(), "503 ");
}

TEST_F(LcuRequestTest, RefusedConnectionIsUnreachable) {
  LcuCredentials closed = lcu.credentials();
  // Stopping the fake closes its port, so connecting with the remembered credentials is refused.
  lcu.stop();
  Result<Json> outcome = io.run([&]() -> Await<Result<Json>> {
    co_return co_await lcu_request(client, closed, HttpMethod::Get, "/x");
  });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Client injoignable : Connection refused");
}

TEST_F(LcuRequestTest, CertificateOfAnotherAuthorityIsRefused) {
  // This client trusts only a newly generated authority, so it rejects the fake's certificate
  // during the handshake, before any HTTP request reaches the fake.
  auto foreign = build_http_client(io.executor(), fake::CertificateAuthority::generate().cert_pem);
  ASSERT_TRUE(foreign);
  lcu.set_route("GET", "/x", Answer::json(200, "1"));
  Result<Json> outcome = io.run([&]() -> Await<Result<Json>> {
    co_return co_await lcu_request(foreign.value(), lcu.credentials(), HttpMethod::Get, "/x");
  });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().rfind("Client injoignable : ", 0), 0u) << outcome.error();
  EXPECT_NE(outcome.error().find("certificate verify failed"), std::string::npos)
      << outcome.error();
  EXPECT_TRUE(lcu.requests().empty());
}

// Four routes each answer after 600 ms; run one after another they would need 2.4 s, so finishing
// under 1.8 s shows that they overlap.
TEST_F(LcuRequestTest, ManyRequestsRunAtOnce) {
  constexpr int kCount = 4;
  for (int i = 0; i < kCount; ++i)
    lcu.set_route("GET", "/r" + std::to_string(i),
                  Answer::json(200, std::to_string(i)).after(600ms));
  std::vector<std::promise<Result<Json>>> outcomes(kCount);
  std::vector<std::future<Result<Json>>> futures;
  for (auto& promise : outcomes) futures.push_back(promise.get_future());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCount; ++i) {
    // Every coroutine fills only its own promise, so the outcomes keep their order whatever order
    // the requests finish in.
    boost::asio::co_spawn(
        io.executor(),
        [&, i]() -> boost::asio::awaitable<void> {
          outcomes[i].set_value(co_await lcu_request(client, lcu.credentials(), HttpMethod::Get,
                                                     "/r" + std::to_string(i)));
        },
        [](std::exception_ptr) {});
  }
  // All requests have already started, so waiting on them in index order does not hold any of them
  // back.
  for (int i = 0; i < kCount; ++i) {
    Result<Json> r = futures[i].get();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value(), Json(i));
  }
  // One after the other they would need 2.4 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1800ms);
}

// lcu_get hands back the response head first, and read_body then reads the raw body, with no
// conversion of failure statuses into errors.
TEST_F(LcuRequestTest, GetHandsBackStatusAndBodyAsReceived) {
  lcu.set_route("GET", "/p", Answer::json(404, R"({"message":"m"})"));
  auto [status, body] = io.run([&]() -> boost::asio::awaitable<std::pair<unsigned, std::string>> {
    auto response = co_await lcu_get(client, lcu.credentials(), "/p");
    // Status 0 marks a transport failure in the returned pair.
    if (!response) co_return std::pair<unsigned, std::string>{0, response.error()};
    auto text = co_await response.value().read_body();
    co_return std::pair<unsigned, std::string>{response.value().status(), text.value_or("<none>")};
  });
  EXPECT_EQ(status, 404u);
  EXPECT_EQ(body, R"({"message":"m"})");

  // The transport error comes back unprefixed: the caller words it.
  LcuCredentials closed = lcu.credentials();
  lcu.stop();
  auto failed = io.run(
      [&]() -> Await<Result<LcuResponse>> { co_return co_await lcu_get(client, closed, "/p"); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Connection refused");
}

}  // namespace
}  // namespace corvane
