// The desktop web-view shell: one GTK window with a WebKitGTK view that shows
// the embedded page, the bridge between that page and native commands, shared
// state, native events, and the asynchronous runtime the program works on.
//
// The shell knows nothing of what the program does; the program gives it one
// setup hook, one command handler and a generated context.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "shell/context.hpp"

namespace shell {

class AppCore;  // the shell's internals, shared by every handle
class AppHandle;

// Worker threads for tasks and all network I/O, plus a separate pool for
// blocking jobs. Lives as long as the application.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::io_context& io() { return io_; }
  boost::asio::any_io_executor executor() { return io_.get_executor(); }

  // Starts a detached task on the workers; nobody awaits it.
  void spawn(boost::asio::awaitable<void> task) {
    boost::asio::co_spawn(io_, std::move(task), boost::asio::detached);
  }

  // Runs `job` on the blocking pool and resumes the caller on the workers.
  // A job that throws yields no value.
  template <class Job>
  auto spawn_blocking(Job job)
      -> boost::asio::awaitable<std::optional<std::invoke_result_t<Job>>> {
    using Value = std::optional<std::invoke_result_t<Job>>;
    auto resume_on = co_await boost::asio::this_coro::executor;
    // The job and the handler travel by value through plain handlers: no
    // coroutine lambda with captures is involved, so nothing can dangle.
    co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                                   void(Value)>(
        [this, resume_on](auto handler, Job job) {
          boost::asio::post(blocking_, [handler = std::move(handler), job = std::move(job),
                                        resume_on]() mutable {
            Value value;
            try {
              value.emplace(job());
            } catch (...) {
            }
            boost::asio::post(resume_on,
                              [handler = std::move(handler), value = std::move(value)]() mutable {
                                std::move(handler)(std::move(value));
                              });
          });
        },
        boost::asio::use_awaitable, std::move(job));
  }

 private:
  friend class AppCore;
  // Stops the workers and the blocking pool and waits for them; pending
  // tasks stay queued until the runtime is destroyed. Idempotent.
  void stop();

  boost::asio::io_context io_;
  boost::asio::thread_pool blocking_;
  struct Workers;
  std::unique_ptr<Workers> workers_;
};

namespace testing {
void load_foreign_page(const AppHandle& app, std::string uri);
}

// A cheap copyable handle on the running application; usable from any thread.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  // Sends the event `name` with the JSON text `payload_json` to every page.
  // Marshalled to the main loop; returns false when it cannot be delivered.
  bool emit(std::string_view name, std::string payload_json) const;

  Runtime& runtime() const;

  // Shared state, registered once per type and handed to every command.
  template <class T>
  void manage(std::shared_ptr<T> state) const {
    put_state(std::type_index(typeid(T)), std::move(state));
  }
  template <class T>
  std::shared_ptr<T> state() const {
    auto found = get_state(std::type_index(typeid(T)));
    return found ? std::static_pointer_cast<T>(found) : nullptr;
  }

 private:
  void put_state(std::type_index type, std::shared_ptr<void> state) const;
  std::shared_ptr<void> get_state(std::type_index type) const;
  friend void testing::load_foreign_page(const AppHandle& app, std::string uri);

  std::shared_ptr<AppCore> core_;
};

// Answers one call from the page exactly once; later answers are ignored.
// Copyable and usable from any thread: the answer is marshalled to the page.
class Responder {
 public:
  struct Target;
  explicit Responder(std::shared_ptr<Target> target) : target_(std::move(target)) {}

  // `json_text` is sent to the page as it is, so key order is the caller's.
  void resolve(std::string json_text) const;
  void reject(std::string json_text) const;
  // Rejects with a JSON string holding `message`.
  void reject_message(std::string_view message) const;

 private:
  std::shared_ptr<Target> target_;
};

// What the page passed as arguments: parsed JSON, or raw bytes.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// One call of a program command from the page.
struct Invocation {
  std::string command;
  Payload payload;
  Responder responder;
  AppHandle app;
};

// Returns whether the program handled the call; an unhandled call is rejected
// by the shell with its command-not-found text.
using CommandHandler = std::function<bool(Invocation&)>;
using SetupHook = std::function<void(AppHandle&)>;

// The shell's own wording for the failures of a call that the program reports.
namespace texts {
std::string command_not_found(std::string_view command);
std::string state_not_registered(std::string_view key, std::string_view command);
std::string invalid_args(std::string_view key, std::string_view command, std::string_view message);
std::string missing_key(std::string_view key);
std::string raw_payload();
std::string not_allowed(std::string_view command);
}  // namespace texts

class App {
 public:
  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}
  // Runs the window event loop on this (the main) thread; the process ends
  // with it.
  [[noreturn]] void run();

 private:
  std::shared_ptr<AppCore> core_;
};

class Builder {
 public:
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(CommandHandler handler);
  // Builds the application; the error text on failure.
  std::variant<App, std::string> build(Context context);

 private:
  SetupHook setup_;
  CommandHandler handler_;
};

}  // namespace shell
