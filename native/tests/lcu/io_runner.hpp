// Runs coroutines of the code under test on a background io_context.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <future>
#include <optional>
#include <thread>

namespace corvane::test {

// The awaitables under test take their arguments by reference and start only
// when awaited: tests await them inside a coroutine lambda so that temporary
// arguments live until the operation ends.
template <class T>
using Await = boost::asio::awaitable<T>;

class IoRunner {
 public:
  IoRunner() : work_(io_.get_executor()), thread_([this] { io_.run(); }) {}
  ~IoRunner() {
    work_.reset();
    io_.stop();
    thread_.join();
  }

  boost::asio::any_io_executor executor() { return io_.get_executor(); }

  // Awaits `make()` on the io thread and hands back its value.
  template <class F>
  auto run(F make) {
    using T = typename decltype(make())::value_type;
    std::optional<T> out;
    std::promise<void> done;
    boost::asio::co_spawn(
        io_, [&]() -> boost::asio::awaitable<void> { out.emplace(co_await make()); },
        [&](std::exception_ptr error) {
          if (error) {
            done.set_exception(error);
          } else {
            done.set_value();
          }
        });
    done.get_future().get();
    return std::move(*out);
  }

 private:
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace corvane::test
