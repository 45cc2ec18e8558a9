// A headless application for tests: a running Runtime, a state registry and
// recorded emits, without any window or GTK main loop.
//
//   shell::testing::HeadlessApp app;
//   shell::AppHandle handle = app.handle();
//   handle.manage(std::make_shared<MyState>());
//
//   auto call = shell::testing::capture_responder();
//   shell::Invocation inv{"my_command", nlohmann::json::object(), call.responder, handle};
//   handler(inv);
//   std::optional<shell::testing::Answer> answer = call.wait();  // resolved? + JSON text
//
//   std::optional<shell::testing::Emitted> first = app.wait_for_emit(0);  // by index
//   std::optional<shell::testing::Emitted> s = app.wait_for_emit_named("lcu-status", 1);
//
// Waits return std::nullopt when the timeout passes first. Emits with a
// payload that is not valid JSON are refused (emit returns false) and not
// recorded, as in the real shell. After `close()` (or once the HeadlessApp is
// gone) every emit returns false. Destroying the HeadlessApp stops and joins
// the runtime; handles must not use `runtime()` after that.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

namespace shell::testing {

using namespace std::chrono_literals;

// One recorded emit: the event name and its JSON payload text as given.
struct Emitted {
  std::string name;
  std::string payload;
};

class HeadlessApp {
 public:
  HeadlessApp();
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  AppHandle handle() const;
  Runtime& runtime() const;

  // Every emit so far, in order.
  std::vector<Emitted> emitted() const;
  // The emit at 0-based `index`, waiting for it up to `timeout`.
  std::optional<Emitted> wait_for_emit(std::size_t index,
                                       std::chrono::milliseconds timeout = 5000ms) const;
  // The `nth` (0-based) emit named `name`, waiting for it up to `timeout`.
  std::optional<Emitted> wait_for_emit_named(std::string_view name, std::size_t nth = 0,
                                             std::chrono::milliseconds timeout = 5000ms) const;
  // Makes the application gone for emits: later emits return false.
  void close();

 private:
  struct Recorder;
  std::shared_ptr<Recorder> recorder_;
  std::shared_ptr<AppCore> core_;
};

struct CaptureState;

// The single answer of a call.
struct Answer {
  bool resolved = false;  // false: rejected
  std::string json;       // the JSON text given to resolve/reject

  bool operator==(const Answer&) const = default;
};

class CapturedCall {
 public:
  CapturedCall(std::shared_ptr<Responder::Target> target, std::shared_ptr<CaptureState> state)
      : responder(target), target_(std::move(target)), state_(std::move(state)) {}

  Responder responder;

  // The answer, waiting for it up to `timeout`.
  std::optional<Answer> wait(std::chrono::milliseconds timeout = 5000ms) const;
  // The answer if there is one already.
  std::optional<Answer> answer() const;
  // How many times resolve/reject were called (only the first counts).
  std::size_t attempts() const;

 private:
  std::shared_ptr<Responder::Target> target_;
  std::shared_ptr<CaptureState> state_;
};

// A responder whose one answer is recorded instead of sent to a page.
CapturedCall capture_responder();

// Loads `uri` into the window of a running application once, past the rule
// that keeps the window on the embedded page: stands for a foreign page that
// got there anyway, for tests of what such a page may call. Does nothing
// without a window.
void load_foreign_page(const AppHandle& app, std::string uri);

}  // namespace shell::testing
