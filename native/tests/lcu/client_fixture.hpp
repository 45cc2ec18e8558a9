// A fake League client and an HTTP client that trusts it, with a background
// io_context to run the code under test on.
#pragma once

#include <gtest/gtest.h>

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/beast/core/error.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "fake_lcu.hpp"
#include "io_runner.hpp"
#include "lcu/http_client.hpp"
#include "models/result.hpp"

namespace corvane::test {

inline constexpr const char* kFakeToken = "s3cret-T0ken";

// How many requests or openings run at once in a time-out test.
inline constexpr int kTimeOutRepeats = 20;

// Each failed with "Client injoignable : " and the HTTP client's own time-out
// text, once the 2-second limit had passed and not much later.
template <class T>
void expect_all_timed_out(const std::vector<Timed<Result<T>>>& outcomes) {
  const std::string expected =
      "Client injoignable : " + boost::beast::error_code(boost::beast::error::timeout).message();
  for (const auto& [outcome, elapsed] : outcomes) {
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), expected);
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_LE(elapsed, std::chrono::milliseconds(2500));
  }
}

class ClientAgainstFake : public ::testing::Test {
 protected:
  static fake::FakeLcu::Options options() {
    fake::FakeLcu::Options options;
    options.token = kFakeToken;
    return options;
  }

  fake::FakeLcu lcu{options()};
  IoRunner io;
  HttpClientHandle client = build_http_client(io.executor(), lcu.ca_pem()).value();
};

}  // namespace corvane::test
