// A headless application with the shared state registered, a fake League
// client it can reach, and a helper that makes one call through the program's
// command handler and waits for its answer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_lcu.hpp"
#include "lcu/http_client.hpp"
#include "lib/dispatch.hpp"
#include "models/json.hpp"
#include "monitor/lcu_state.hpp"
#include "shell/shell.hpp"
#include "shell/testing.hpp"

namespace corvane::command_testing {

// What a call came back with.
struct CallAnswer {
  bool resolved = false;
  Json value;        // the answer, or the rejection value (a string for our commands)
  std::string text;  // the JSON text as sent to the page
};

class CommandHarness {
 public:
  CommandHarness() {
    auto client = build_http_client(app.runtime().executor(), lcu.ca_pem());
    EXPECT_TRUE(client) << client.error();
    state = std::make_shared<LcuState>(client.value());
    app.handle().manage(state);
  }

  void connect() { store_credentials(*state, lcu.credentials()); }

  // Starts the call; the captured responder receives its answer.
  shell::testing::CapturedCall start(std::string command, shell::Payload payload) {
    auto call = shell::testing::capture_responder();
    shell::Invocation invocation{std::move(command), std::move(payload), call.responder,
                                 app.handle()};
    EXPECT_TRUE(dispatch_command(invocation)) << invocation.command;
    return call;
  }

  static CallAnswer answer_of(const shell::testing::CapturedCall& call) {
    const auto answer = call.wait(std::chrono::seconds(15));
    if (!answer) {
      ADD_FAILURE() << "the call was never answered";
      return {};
    }
    auto value = parse_json(answer->json);
    EXPECT_TRUE(value) << answer->json;
    return CallAnswer{answer->resolved, value.value_or(Json()), answer->json};
  }

  CallAnswer call(std::string command, shell::Payload payload = Json::object()) {
    return answer_of(start(std::move(command), std::move(payload)));
  }

  // The recorded requests as "METHOD target".
  std::vector<std::string> request_lines() const {
    std::vector<std::string> lines;
    for (const auto& request : lcu.requests())
      lines.push_back(request.method + " " + request.target);
    return lines;
  }

  fake::FakeLcu lcu;
  shell::testing::HeadlessApp app;
  std::shared_ptr<LcuState> state;
};

inline CallAnswer rejected(std::string_view text) {
  return CallAnswer{false, Json(text), ""};
}

inline bool operator==(const CallAnswer& a, const CallAnswer& b) {
  return a.resolved == b.resolved && a.value == b.value;
}

inline void PrintTo(const CallAnswer& answer, std::ostream* out) {
  *out << (answer.resolved ? "resolved " : "rejected ") << to_compact_json(answer.value);
}

}  // namespace corvane::command_testing
