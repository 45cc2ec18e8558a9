/*
 * Builds the HTTP client from the runtime's executor and the root CA PEM, shares a new LcuState
 * with the app, then spawns watch_client on that same state.
 */
#include "lib/setup.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "lcu/http_client.hpp"
#include "lib/generated_inputs.hpp"
#include "monitor/lcu_state.hpp"
#include "monitor/watcher.hpp"

namespace corvane {

void setup_app(shell::AppHandle& app) {
  auto client = build_http_client(app.runtime().executor(), client_root_ca_pem());
  if (!client) {
    std::fprintf(stderr, "client HTTP: %s\n", client.error().c_str());
    // Flushed by hand because std::_Exit below ends the process at once, without flushing streams
    // or running destructors.
    std::fflush(stderr);
    std::_Exit(101);
  }
  auto state = std::make_shared<LcuState>(client.value());
  app.manage(state);
  app.runtime().spawn(watch_client(app, state));
}

}  // namespace corvane
