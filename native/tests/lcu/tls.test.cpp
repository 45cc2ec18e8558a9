/*
 * Checks that the client's TLS setup is built from a root authority's PEM text. The real
 * authority's file must load, and empty, junk, bodiless or truncated PEM must fail with a message.
 * make_client_tls and build_http_client are fed the same text and must agree. The last test sends
 * a request through lcu_request to a fixture whose chain is signed with SHA-1, then repeats it
 * through a copy of the client holding a context at OpenSSL's defaults, which must fail.
 */
#include <gtest/gtest.h>

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/ssl/context.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "fake_lcu.hpp"
#include "io_runner.hpp"
#include "lcu/http_client.hpp"
#include "lcu/requests.hpp"

namespace corvane {
namespace {

using fake::Answer;
using fake::FakeLcu;
using test::Await;

// Reads the whole file as bytes; a missing file gives an empty string, which the first test's
// non-empty assertion catches.
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ClientTls, RealRootAuthorityLoads) {
  std::string pem = read_file(CORVANE_TEST_ROOT_CA);
  ASSERT_FALSE(pem.empty());
  auto tls = make_client_tls(pem);
  EXPECT_TRUE(tls) << tls.error();
  boost::asio::io_context io;
  EXPECT_TRUE(build_http_client(io.get_executor(), pem));
}

TEST(ClientTls, BadPemIsAnError) {
  const std::string real = read_file(CORVANE_TEST_ROOT_CA);
  // Every text must fail: empty, plain words, a PEM block whose body is no certificate, and the
  // real authority cut in half.
  const std::string cases[] = {"", "not a certificate",
                               "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
                               real.substr(0, real.size() / 2)};
  for (const std::string& pem : cases) {
    auto tls = make_client_tls(pem);
    ASSERT_FALSE(tls) << pem;
    EXPECT_FALSE(tls.error().empty());
    boost::asio::io_context io;
    EXPECT_FALSE(build_http_client(io.get_executor(), pem));
  }
}

// The real authority signs with SHA-1, which OpenSSL refuses by default.
TEST(ClientTls, ChainSignedWithSha1Verifies) {
  FakeLcu::Options options;
  options.sha1 = true;
  FakeLcu lcu(options);
  lcu.set_route("GET", "/x", Answer::json(200, R"("ok")"));
  test::IoRunner io;
  auto client = build_http_client(io.executor(), lcu.ca_pem());
  ASSERT_TRUE(client) << client.error();
  auto outcome = io.run([&]() -> Await<Result<Json>> {
    co_return co_await lcu_request(client.value(), lcu.credentials(), HttpMethod::Get, "/x");
  });
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome.value(), Json("ok"));

  // The fixture really is SHA-1: the same trust at OpenSSL's defaults refuses it.
  auto strict = std::make_shared<HttpClient>(*client.value());
  strict->tls = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_client);
  strict->tls->add_certificate_authority(boost::asio::buffer(lcu.ca_pem()));
  strict->tls->set_verify_mode(boost::asio::ssl::verify_peer);
  HttpClientHandle strict_handle = strict;
  auto refused = io.run([&]() -> Await<Result<Json>> {
    co_return co_await lcu_request(strict_handle, lcu.credentials(), HttpMethod::Get, "/x");
  });
  ASSERT_FALSE(refused);
  // rfind at position 0 checks that the error text starts with the fixed prefix.
  EXPECT_EQ(refused.error().rfind("Client injoignable : ", 0), 0u);
}

}  // namespace
}  // namespace corvane
