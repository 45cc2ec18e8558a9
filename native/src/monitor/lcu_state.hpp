// The one shared application state: the HTTP client, the status store and the
// credentials of the running client. Each mutex is held only to copy or
// replace its value, never across I/O and never both at once.
#pragma once

#include <mutex>
#include <optional>

#include "lcu/credentials.hpp"
#include "lcu/http_client.hpp"
#include "models/records.hpp"

namespace corvane {

struct LcuState {
  explicit LcuState(HttpClientHandle http) : client(std::move(http)) {}

  const HttpClientHandle client;

  std::mutex status_mutex;
  LcuStatus status;  // starts as the initial snapshot

  std::mutex credentials_mutex;
  std::optional<LcuCredentials> credentials;
};

std::optional<LcuCredentials> current_credentials(LcuState& state);
void store_credentials(LcuState& state, const LcuCredentials& credentials);
void clear_credentials(LcuState& state);

}  // namespace corvane
