// Every connection to the client has a strand of its own. Its stream is made
// on that strand and every operation on it runs there, so that the stream's
// handlers (a time-out closing the socket, a transfer completing) never run at
// the same time on the runtime's several worker threads.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <optional>

namespace corvane {

// A fresh strand on `executor`, for one new connection.
inline boost::asio::any_io_executor connection_strand(
    const boost::asio::any_io_executor& executor) {
  return boost::asio::make_strand(executor);
}

namespace detail {
// co_spawn needs a value it can default-construct.
template <class T>
boost::asio::awaitable<std::optional<T>> as_optional(boost::asio::awaitable<T> work) {
  co_return co_await std::move(work);
}
}  // namespace detail

// Runs `work` on `strand` and hands its value back to the caller, which
// resumes on its own executor.
template <class T>
boost::asio::awaitable<T> run_on_strand(boost::asio::any_io_executor strand,
                                        boost::asio::awaitable<T> work) {
  std::optional<T> value = co_await boost::asio::co_spawn(
      std::move(strand), detail::as_optional(std::move(work)), boost::asio::use_awaitable);
  co_return std::move(*value);
}

}  // namespace corvane
