#include <gtest/gtest.h>

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "fake_lcu.hpp"
#include "lcu/http_client.hpp"
#include "models/json.hpp"
#include "monitor/lcu_state.hpp"
#include "monitor/status_store.hpp"
#include "monitor/watcher.hpp"
#include "shell/testing.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using fake::Answer;

// A finder that the test steers: it reports the fake client while `running`
// and counts its searches.
struct ScriptedFinder {
  std::optional<LcuCredentials> credentials;
  std::atomic<bool> running{false};
  std::atomic<bool> fail{false};
  std::mutex mutex;
  std::condition_variable searched;
  std::size_t searches = 0;

  std::optional<LcuCredentials> operator()() {
    {
      std::lock_guard lock(mutex);
      ++searches;
    }
    searched.notify_all();
    if (fail) throw std::runtime_error("search failed");
    return running ? credentials : std::nullopt;
  }

  // True once `count` searches have started.
  bool wait_for_searches(std::size_t count) {
    std::unique_lock lock(mutex);
    return searched.wait_for(lock, 10s, [&] { return searches >= count; });
  }
};

class WatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto client = build_http_client(app.runtime().executor(), lcu.ca_pem());
    ASSERT_TRUE(client) << client.error();
    state = std::make_shared<LcuState>(client.value());
    finder->credentials = lcu.credentials();
    lcu.set_route("GET", "/lol-gameflow/v1/gameflow-phase", Answer::json(200, R"("None")"));
  }

  void start() {
    WatchOptions options;
    options.pause = 50ms;
    auto shared = finder;
    options.finder = [shared] { return (*shared)(); };
    app.runtime().spawn(watch_client(app.handle(), state, options));
  }

  Json status(std::size_t index) {
    auto sent = app.wait_for_emit(index, 10000ms);
    if (!sent) {
      ADD_FAILURE() << "no status #" << index;
      return Json();
    }
    auto value = parse_json(sent->payload);
    return value ? *value : Json();
  }

  fake::FakeLcu lcu;
  shell::testing::HeadlessApp app;
  std::shared_ptr<LcuState> state;
  std::shared_ptr<ScriptedFinder> finder = std::make_shared<ScriptedFinder>();
};

TEST_F(WatcherTest, WithoutAClientNothingIsEverPublished) {
  finder->fail = true;  // a failing search counts as no client
  start();
  ASSERT_TRUE(finder->wait_for_searches(2));
  finder->fail = false;
  ASSERT_TRUE(finder->wait_for_searches(4));
  EXPECT_TRUE(app.emitted().empty());
  EXPECT_FALSE(current_credentials(*state));
}

TEST_F(WatcherTest, ARefusingClientIsReportedOnceOverSeveralPasses) {
  lcu.refuse_upgrade(403);
  finder->running = true;
  start();
  ASSERT_TRUE(finder->wait_for_searches(4));
  // The third pass has published by the time the fourth search starts.
  auto emitted = app.emitted();
  ASSERT_EQ(emitted.size(), 1u);
  auto value = parse_json(emitted[0].payload);
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["connected"], false);
  ASSERT_TRUE((*value)["error"].is_string());
  EXPECT_EQ((*value)["error"].get<std::string>().rfind("Client injoignable : ", 0), 0u);
  EXPECT_GE(lcu.upgrade_requests().size(), 3u);
}

TEST_F(WatcherTest, HoldsTheCredentialsForTheSessionAndPublishesWhyItEnded) {
  // The phase answer is held back to look at the credentials while connecting.
  lcu.set_route("GET", "/lol-gameflow/v1/gameflow-phase",
                Answer::json(200, R"("Lobby")").after(300ms));
  finder->running = true;
  start();

  ASSERT_TRUE(lcu.wait_for_requests(1));
  EXPECT_EQ(current_credentials(*state), lcu.credentials());
  Json connected = status(0);
  EXPECT_EQ(connected["connected"], true);
  EXPECT_EQ(connected["phase"], "Lobby");

  // The client disappears: the session is lost, the next search finds nothing.
  finder->running = false;
  ASSERT_TRUE(lcu.drop_websocket());
  Json lost = status(1);
  EXPECT_FALSE(current_credentials(*state));
  EXPECT_EQ(lost["connected"], false);
  for (const char* key : {"phase", "summoner", "champSelect"}) EXPECT_TRUE(lost[key].is_null());
  ASSERT_TRUE(lost["error"].is_string());
  EXPECT_EQ(lost["error"].get<std::string>().rfind("Connexion au client perdue : ", 0), 0u);

  Json back = status(2);
  EXPECT_EQ(back, *parse_json(R"({"connected":false,"phase":null,"summoner":null,)"
                              R"("champSelect":null,"error":null})"));
  EXPECT_FALSE(current_credentials(*state));
}

TEST_F(WatcherTest, ClearsTheCredentialsBeforePublishingTheDisconnectedStatus) {
  finder->running = true;
  start();
  EXPECT_EQ(status(0)["connected"], true);
  finder->running = false;
  {
    // While the test holds the status store, the watcher can publish
    // nothing; the credentials must go all the same.
    std::lock_guard hold(state->status_mutex);
    ASSERT_TRUE(lcu.close_websocket());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (current_credentials(*state) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(current_credentials(*state));
  }
  EXPECT_EQ(status(1)["connected"], false);
}

TEST_F(WatcherTest, ANormalCloseLeavesNoError) {
  finder->running = true;
  start();
  EXPECT_EQ(status(0)["connected"], true);
  finder->running = false;
  ASSERT_TRUE(lcu.close_websocket());
  Json closed = status(1);
  EXPECT_EQ(closed["connected"], false);
  EXPECT_TRUE(closed["error"].is_null());
  EXPECT_FALSE(current_credentials(*state));
}

// Destroying the app stops its workers before the runtime goes, so a watcher
// that resumes meanwhile still finds it. Each round lets the watcher go round
// on its own for a moment after the test last heard of it, then destroys the
// app in the middle of that.
TEST(WatcherTeardown, TheAppMayGoWhileItsWatcherResumes) {
  fake::FakeLcu lcu;
  for (int round = 0; round < 200; ++round) {
    auto finder = std::make_shared<ScriptedFinder>();
    shell::testing::HeadlessApp app;
    auto client = build_http_client(app.runtime().executor(), lcu.ca_pem());
    ASSERT_TRUE(client) << client.error();
    WatchOptions options;
    options.pause = 0ms;
    options.finder = [finder] { return (*finder)(); };
    app.runtime().spawn(
        watch_client(app.handle(), std::make_shared<LcuState>(client.value()), options));
    ASSERT_TRUE(finder->wait_for_searches(3));
    std::this_thread::sleep_for(std::chrono::microseconds(round % 10 * 100));
  }
}

}  // namespace
}  // namespace corvane
