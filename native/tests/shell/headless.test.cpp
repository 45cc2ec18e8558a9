/*
 * Exercises the headless test app: its emit recorder and waiters, its per-type state registry, its
 * one-shot responders and the runtime that runs coroutines and blocking jobs. Handles taken from
 * an app emit into its record until the app is closed, and destroying the app drops tasks that are
 * still pending.
 */
#include <utility>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "shell/testing.hpp"

namespace {

using shell::testing::Answer;
using shell::testing::capture_responder;
using shell::testing::HeadlessApp;

TEST(HeadlessEmit, RecordsValidPayloadsAndRefusesOthers) {
  HeadlessApp app;
  auto handle = app.handle();
  struct Case {
    std::string payload;
    bool accepted;
  };
  // The parser would stop at a NUL byte and take what came before it.
  using namespace std::string_literals;
  // A payload is accepted only if the whole string is one JSON value, so a raw NUL refuses it even
  // after a valid prefix, while an escaped NUL inside a JSON string is fine.
  const std::vector<Case> cases = {
      {R"({"a":1})", true},
      {"null", true},
      {" [1,2] \n", true},
      {"", false},
      {"{", false},
      {"1 2", false},
      {"'x'", false},
      {R"("été")", true},
      {"{\"a\":1}\0garbage"s, false},
      {"{\"a\":1}\0"s, false},
      {"\0"s, false},
      {"\"a\0b\""s, false},
      {"\"a\\u0000b\""s, true},
  };
  // Accepted payloads in order, to compare with the record.
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(handle.emit("ev", c.payload), c.accepted) << c.payload;
    if (c.accepted) expected.push_back(c.payload);
  }
  auto emits = app.emitted();
  ASSERT_EQ(emits.size(), expected.size());
  for (std::size_t i = 0; i < emits.size(); ++i) {
    EXPECT_EQ(emits[i].name, "ev");
    EXPECT_EQ(emits[i].payload, expected[i]);
  }
}

TEST(HeadlessEmit, WaitsForEmitsFromOtherThreads) {
  HeadlessApp app;
  auto handle = app.handle();
  // Nothing has been emitted yet, so waiting for index 0 times out after 20 ms.
  EXPECT_FALSE(app.wait_for_emit(0, std::chrono::milliseconds(20)));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([handle, t] {
      // Four threads of 50 emits give 200 in all; only thread 3 sends other, with payloads 0 to 49
      // in order, so its 50th other event (index 49) carries 49 and index 50 never comes.
      for (int i = 0; i < 50; ++i) handle.emit(t == 3 ? "other" : "tick", std::to_string(i));
    });
  }
  auto last = app.wait_for_emit(199);
  ASSERT_TRUE(last);
  auto named = app.wait_for_emit_named("other", 49);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->payload, "49");
  for (auto& th : threads) th.join();
  EXPECT_EQ(app.emitted().size(), 200u);
  EXPECT_FALSE(app.wait_for_emit_named("other", 50, std::chrono::milliseconds(10)));
}

TEST(HeadlessEmit, ClosedAppRefusesEmits) {
  HeadlessApp app;
  auto handle = app.handle();
  EXPECT_TRUE(handle.emit("a", "1"));
  app.close();
  EXPECT_FALSE(handle.emit("a", "2"));
  EXPECT_EQ(app.emitted().size(), 1u);
}

TEST(HeadlessState, RegistryKeepsOneValuePerType) {
  HeadlessApp app;
  auto handle = app.handle();
  // An unmanaged type yields nullptr rather than a default value.
  EXPECT_EQ(handle.state<int>(), nullptr);
  handle.manage(std::make_shared<int>(7));
  handle.manage(std::make_shared<std::string>("x"));
  ASSERT_NE(handle.state<int>(), nullptr);
  EXPECT_EQ(*handle.state<int>(), 7);
  EXPECT_EQ(*handle.state<std::string>(), "x");
  EXPECT_EQ(handle.state<double>(), nullptr);
}

TEST(HeadlessResponder, AnswersOnceWhateverTheThread) {
  auto call = capture_responder();
  EXPECT_FALSE(call.answer());
  std::vector<std::thread> threads;
  std::atomic<int> go{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Spin until all eight threads are started so that their answers race.
      while (go.load() == 0) {
      }
      if (t % 2) {
        call.responder.resolve(std::to_string(t));
      } else {
        call.responder.reject(std::to_string(t));
      }
    });
  }
  go = 1;
  for (auto& th : threads) th.join();
  auto answer = call.wait();
  ASSERT_TRUE(answer);
  // Only the first resolve or reject is kept: odd threads resolve and even ones reject, so the
  // kept answer's kind matches its payload's parity, while all eight attempts are counted.
  EXPECT_EQ(answer->resolved, std::stoi(answer->json) % 2 == 1);
  EXPECT_EQ(call.attempts(), 8u);
  EXPECT_EQ(call.answer(), answer);
}

TEST(HeadlessResponder, RejectMessageSendsAJsonString) {
  auto call = capture_responder();
  // reject_message sends the text as a JSON string with its quotes escaped.
  call.responder.reject_message("Client \"LoL\" non détecté");
  EXPECT_EQ(call.wait(), (Answer{false, R"("Client \"LoL\" non détecté")"}));
  auto silent = capture_responder();
  EXPECT_FALSE(silent.wait(std::chrono::milliseconds(10)));
}

TEST(HeadlessRuntime, RunsTasksAndBlockingJobs) {
  HeadlessApp app;
  auto handle = app.handle();
  auto call = capture_responder();
  auto responder = call.responder;
  handle.runtime().spawn(
      [](shell::AppHandle h, shell::Responder r) -> boost::asio::awaitable<void> {
        auto ok = co_await h.runtime().spawn_blocking([] { return 41; });
        auto failed =
            co_await h.runtime().spawn_blocking([]() -> int { throw std::runtime_error("x"); });
        // The first job gives 41, so the answer is 42; the throwing job yields an empty result, so
        // no 0 is appended.
        r.resolve(std::to_string(ok.value_or(0) + 1) + (failed ? "0" : ""));
      }(handle, responder));
  EXPECT_EQ(call.wait(), (Answer{true, "42"}));
}

TEST(HeadlessRuntime, DestroyingTheAppDropsPendingTasksHoldingHandles) {
  auto call = capture_responder();
  {
    HeadlessApp app;
    auto handle = app.handle();
    handle.runtime().spawn(
        [](shell::AppHandle h, shell::Responder r) -> boost::asio::awaitable<void> {
          // The task sleeps for an hour, so it is still pending when the app is destroyed at the
          // end of the block, and its responder is never answered.
          boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
          timer.expires_after(std::chrono::hours(1));
          co_await timer.async_wait(boost::asio::use_awaitable);
          r.resolve("1");
          (void)h;
        }(handle, call.responder));
  }
  EXPECT_FALSE(call.answer());
}

}  // namespace
