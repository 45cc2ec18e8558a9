// What is needed to talk to the running League client. The token is kept in
// memory only: never printed, logged or stored.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

struct LcuCredentials {
  std::uint16_t port = 0;
  std::string token;

  bool operator==(const LcuCredentials&) const = default;
};

// "Basic " + base64("riot:" + token), the Authorization value of every request.
std::string basic_authorization(const LcuCredentials& credentials);

}  // namespace corvane
