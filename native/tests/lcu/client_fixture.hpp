// A fake League client and an HTTP client that trusts it, with a background
// io_context to run the code under test on.
#pragma once

#include <gtest/gtest.h>

#include "fake_lcu.hpp"
#include "io_runner.hpp"
#include "lcu/http_client.hpp"

namespace corvane::test {

inline constexpr const char* kFakeToken = "s3cret-T0ken";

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
