#include "monitor/watcher.hpp"

// GCC 12 pairs Asio's coroutine-frame allocator with the wrong deallocator in
// this check and warns falsely at the end of every coroutine.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <string>
#include <string_view>

#include "lcu/finder.hpp"
#include "monitor/session.hpp"
#include "monitor/status_store.hpp"

namespace corvane {

namespace net = boost::asio;

net::awaitable<void> watch_client(shell::AppHandle app, std::shared_ptr<LcuState> state,
                                  WatchOptions options) {
  const EmitEvent emit = [app](std::string_view name, std::string payload) {
    return app.emit(name, std::move(payload));
  };
  std::function<std::optional<LcuCredentials>()> finder = options.finder;
  if (!finder) finder = [] { return find_credentials(); };
  // A search that fails counts as no client; the failure stays inside the job.
  std::function<std::optional<LcuCredentials>()> search =
      [finder = std::move(finder)]() -> std::optional<LcuCredentials> {
    try {
      return finder();
    } catch (...) {
      return std::nullopt;
    }
  };

  for (;;) {
    // The job only points at `search`, which outlives it: with GCC 12 the
    // blocking pool's hand-over may destroy a job's copy twice, harmless only
    // for a job without owned members.
    auto found = co_await app.runtime().spawn_blocking([job = &search] { return (*job)(); });
    std::optional<std::string> outcome;
    if (found && *found) {
      const LcuCredentials credentials = **found;
      store_credentials(*state, credentials);
      outcome = co_await run_session(emit, *state, credentials);
    }
    clear_credentials(*state);

    LcuStatus disconnected;
    disconnected.error = std::move(outcome);
    set_status(emit, *state, std::move(disconnected));

    net::steady_timer rest(co_await net::this_coro::executor, options.pause);
    boost::system::error_code ec;
    co_await rest.async_wait(net::redirect_error(net::use_awaitable, ec));
  }
}

}  // namespace corvane
