// Runs coroutines of the code under test on a background io_context served by
// several threads, like the program's runtime.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace corvane::test {

// The awaitables under test take their arguments by reference and start only
// when awaited: tests await them inside a coroutine lambda so that temporary
// arguments live until the operation ends.
template <class T>
using Await = boost::asio::awaitable<T>;

// An outcome and how long it took to come.
template <class T>
struct Timed {
  T value;
  std::chrono::steady_clock::duration elapsed;
};

class IoRunner {
 public:
  static constexpr int kThreads = 4;

  IoRunner() : io_(kThreads), work_(io_.get_executor()) {
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~IoRunner() {
    work_.reset();
    io_.stop();
    for (auto& thread : threads_) thread.join();
  }

  boost::asio::any_io_executor executor() { return io_.get_executor(); }

  // Awaits `make()` on the workers and hands back its value.
  template <class F>
  auto run(F make) {
    return run_on(executor(), std::move(make));
  }

  // Starts `make(i)` for i in 0..count-1 all at once on the workers and hands
  // back every value, each with the time from its own start to its end.
  template <class F>
  auto run_together(int count, F make) {
    using T = typename decltype(make(0))::value_type;
    std::vector<std::promise<Timed<T>>> promises(count);
    std::vector<std::future<Timed<T>>> futures;
    for (auto& promise : promises) futures.push_back(promise.get_future());
    for (int i = 0; i < count; ++i) {
      boost::asio::co_spawn(
          io_,
          [&make, &promise = promises[i], i]() -> boost::asio::awaitable<void> {
            const auto start = std::chrono::steady_clock::now();
            T value = co_await make(i);
            promise.set_value(Timed<T>{std::move(value), std::chrono::steady_clock::now() - start});
          },
          [&promise = promises[i]](std::exception_ptr error) {
            if (error) promise.set_exception(error);
          });
    }
    // Every one has ended before any failure is raised here.
    for (auto& future : futures) future.wait();
    std::vector<Timed<T>> out;
    for (auto& future : futures) out.push_back(future.get());
    return out;
  }

  // The same on `where`, e.g. the strand of an open websocket.
  template <class F>
  auto run_on(boost::asio::any_io_executor where, F make) {
    using T = typename decltype(make())::value_type;
    std::optional<T> out;
    std::promise<void> done;
    boost::asio::co_spawn(
        where, [&]() -> boost::asio::awaitable<void> { out.emplace(co_await make()); },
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
  std::vector<std::thread> threads_;
};

}  // namespace corvane::test
