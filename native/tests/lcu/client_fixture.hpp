// A fake League client and an HTTP client that trusts it, with a background
// io_context to run the code under test on.
#pragma once

#include <gtest/gtest.h>

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/beast/core/error.hpp>

#include <string>

#include "fake_lcu.hpp"
#include "io_runner.hpp"
#include "lcu/http_client.hpp"

namespace corvane::test {

inline constexpr const char* kFakeToken = "s3cret-T0ken";

// The HTTP client's own description of its time-out.
inline std::string timeout_text() {
  return boost::beast::error_code(boost::beast::error::timeout).message();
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
