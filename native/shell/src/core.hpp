// The shell's internals shared by the window application and the headless one.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "shell/shell.hpp"

namespace shell {

// Where emits go: returns whether the event could be handed over.
using EmitSink = std::function<bool(std::string_view name, std::string payload_json)>;

// What runs the application's event loop (the window shell); never returns.
struct Host {
  virtual ~Host() = default;
  virtual void run() = 0;
  // For tests only: shows `uri` in the window once, past its navigation rule.
  virtual void load_foreign_page(std::string uri) = 0;
};

class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  explicit AppCore(EmitSink sink);
  ~AppCore();
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  Runtime& runtime() { return *runtime_; }

  bool emit(std::string_view name, std::string payload_json);
  // After this every emit returns false.
  void close_emits();

  void put_state(std::type_index type, std::shared_ptr<void> state);
  std::shared_ptr<void> get_state(std::type_index type);

  void set_sink(EmitSink sink) {
    std::lock_guard lock(emit_mutex_);
    sink_ = std::move(sink);
  }

  std::unique_ptr<Host> host;  // set by the builder; none when headless

  // Stops the workers and drops every pending task (headless use only).
  void shutdown_runtime();

 private:
  std::mutex emit_mutex_;
  EmitSink sink_;
  bool closed_ = false;

  std::mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;

  std::unique_ptr<Runtime> runtime_;
};

// The receiving end of a Responder: `deliver` is called at most once.
struct Responder::Target {
  using Deliver = std::function<void(bool resolved, std::string json_text)>;
  explicit Target(Deliver d) : deliver(std::move(d)) {}

  Deliver deliver;
  std::atomic<bool> answered{false};
  std::atomic<std::size_t> attempts{0};
};

// Whether `text` is exactly one JSON value (white space around it allowed).
bool is_json_text(std::string_view text);

}  // namespace shell
