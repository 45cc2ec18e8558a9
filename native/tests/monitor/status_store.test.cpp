/*
 * Tests the status store, which keeps one LcuStatus snapshot in LcuState and publishes it through
 * an EmitEvent only when a new snapshot differs from the stored one; it also covers the credential
 * slot kept beside it. Each test gets a fresh state and a recorder that appends every emitted name
 * and payload to `sent`. set_status is expected to store the snapshot and release status_mutex
 * before it emits, and to keep the new snapshot even when the emit fails.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "models/writers.hpp"
#include "monitor/lcu_state.hpp"
#include "monitor/status_store.hpp"

namespace corvane {
namespace {

struct Sent {
  std::string name;
  std::string payload;
};

// Builds a connected snapshot in the given phase with every other field at its default, so two
// calls with the same phase compare equal.
LcuStatus connected_in(const char* phase) {
  LcuStatus status;
  status.connected = true;
  status.phase = phase;
  return status;
}

class StatusStoreTest : public ::testing::Test {
 protected:
  LcuState state{nullptr};
  std::vector<Sent> sent;
  // Records every emit in order and reports success, so tests can count publications.
  EmitEvent recorder = [this](std::string_view name, std::string payload) {
    sent.push_back({std::string(name), std::move(payload)});
    return true;
  };
};

TEST_F(StatusStoreTest, StartsWithTheInitialSnapshotAndPublishingItSendsNothing) {
  EXPECT_EQ(serialize_status(current_status(state)),
            R"({"connected":false,"phase":null,"summoner":null,"champSelect":null,"error":null})");
  set_status(recorder, state, LcuStatus{});
  EXPECT_TRUE(sent.empty());
}

// The second Lobby equals the stored snapshot and is skipped, so three calls give two emits, both
// under the name lcu-status.
TEST_F(StatusStoreTest, EmitsOnlyWhenTheSnapshotChanges) {
  set_status(recorder, state, connected_in("Lobby"));
  set_status(recorder, state, connected_in("Lobby"));
  set_status(recorder, state, connected_in("ChampSelect"));

  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].name, "lcu-status");
  EXPECT_EQ(sent[0].payload, serialize_status(connected_in("Lobby")));
  EXPECT_EQ(sent[1].payload, serialize_status(connected_in("ChampSelect")));
  EXPECT_TRUE(status_equals(current_status(state), connected_in("ChampSelect")));
}

// Team comparison follows order: the same two members swapped count as a new snapshot and are
// emitted.
TEST_F(StatusStoreTest, ATeamInAnotherOrderIsAChange) {
  LcuStatus first = connected_in("ChampSelect");
  first.champSelect = ChampSelect{};
  first.champSelect->myTeam = {TeamMember{1, "TOP", true}, TeamMember{2, std::nullopt, false}};
  LcuStatus swapped = first;
  std::swap(swapped.champSelect->myTeam[0], swapped.champSelect->myTeam[1]);

  set_status(recorder, state, first);
  set_status(recorder, state, swapped);
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(StatusStoreTest, TheNewSnapshotIsStoredAndTheLockFreeBeforeTheEmit) {
  bool checked = false;
  EmitEvent checker = [&](std::string_view, std::string) {
    // A successful try_lock shows that set_status released status_mutex before calling the
    // emitter; it is unlocked at once so the check holds nothing.
    const bool lock_free = state.status_mutex.try_lock();
    if (lock_free) state.status_mutex.unlock();
    EXPECT_TRUE(lock_free);
    if (lock_free) {
      EXPECT_TRUE(status_equals(current_status(state), connected_in("Lobby")));
    }
    checked = true;
    return true;
  };
  set_status(checker, state, connected_in("Lobby"));
  EXPECT_TRUE(checked);
}

TEST_F(StatusStoreTest, AFailedEmitStillStoresTheSnapshot) {
  // Three ways to fail: the emitter returns false, throws, or is empty.
  const std::vector<EmitEvent> failing = {
      [](std::string_view, std::string) { return false; },
      [](std::string_view, std::string) -> bool { throw std::runtime_error("gone"); },
      EmitEvent{},
  };
  const char* phases[] = {"Lobby", "Matchmaking", "ChampSelect"};
  for (std::size_t i = 0; i < failing.size(); ++i) {
    set_status(failing[i], state, connected_in(phases[i]));
    EXPECT_TRUE(status_equals(current_status(state), connected_in(phases[i]))) << i;
  }
  // Publishing it again is no longer a change.
  set_status(recorder, state, connected_in("ChampSelect"));
  // Nothing is sent because the failed third emit had already stored ChampSelect.
  EXPECT_TRUE(sent.empty());
}

TEST(Credentials, AreNoneUntilStoredAndNoneAgainOnceCleared) {
  LcuState state{nullptr};
  EXPECT_FALSE(current_credentials(state));
  store_credentials(state, LcuCredentials{2999, "tok"});
  EXPECT_EQ(current_credentials(state), (LcuCredentials{2999, "tok"}));
  // An empty token is still a stored credential, unlike a cleared one.
  store_credentials(state, LcuCredentials{3000, ""});
  EXPECT_EQ(current_credentials(state), (LcuCredentials{3000, ""}));
  clear_credentials(state);
  EXPECT_FALSE(current_credentials(state));
  // Clearing twice is allowed and leaves nothing.
  clear_credentials(state);
  EXPECT_FALSE(current_credentials(state));
}

}  // namespace
}  // namespace corvane
