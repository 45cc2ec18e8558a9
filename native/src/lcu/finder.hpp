// Finding the running League client and its port and token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lcu/credentials.hpp"

namespace corvane {

// Blocking; a fresh look at the process table each call.
std::optional<LcuCredentials> find_credentials();

bool is_client_process(std::string_view name);

}  // namespace corvane
