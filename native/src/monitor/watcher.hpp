// The monitor's endless loop: find the client, follow it, publish why it ended.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "lcu/credentials.hpp"
#include "monitor/lcu_state.hpp"
#include "shell/shell.hpp"

namespace corvane {

struct WatchOptions {
  // The rest between two passes.
  std::chrono::steady_clock::duration pause = std::chrono::seconds(3);
  // Blocking search for the running client; empty means `find_credentials`.
  std::function<std::optional<LcuCredentials>()> finder;
};

// Forever: search on the blocking pool, store the credentials and run one
// session when a client is found, clear them, publish the disconnected
// status with the session's error, rest, and start again.
boost::asio::awaitable<void> watch_client(shell::AppHandle app, std::shared_ptr<LcuState> state,
                                          WatchOptions options = {});

}  // namespace corvane
