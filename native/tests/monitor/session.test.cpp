/*
 * Drives run_session against a fake client over HTTPS and a websocket, while a headless
 * application records every status the session emits. The tests show the session subscribing to
 * three event topics, reading the phase, summoner and session resources, publishing one status,
 * and then applying events until the stream ends, finishing with no value on a normal end or an
 * error message otherwise. Events that arrive during the reads are held and applied afterwards;
 * frames that cannot be applied are passed over silently. The fixture owns the fake client, the
 * application, the shared LcuState and the future that carries the outcome.
 */
#include <gtest/gtest.h>

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fake_lcu.hpp"
#include "lcu/http_client.hpp"
#include "models/json.hpp"
#include "monitor/lcu_state.hpp"
#include "monitor/session.hpp"
#include "shell/testing.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using fake::Answer;
using Outcome = std::optional<std::string>;

constexpr const char* kPhasePath = "/lol-gameflow/v1/gameflow-phase";
constexpr const char* kSummonerPath = "/lol-summoner/v1/current-summoner";
constexpr const char* kSessionPath = "/lol-champ-select/v1/session";
constexpr const char* kSummonerJson =
    R"({"puuid":"p-1","gameName":"Ahri Main","tagLine":"EUW","summonerLevel":30,)"
    R"("profileIconId":29})";
// The local cell's championId is absent, so the view shows its intent 103.
constexpr const char* kSessionJson =
    R"({"localPlayerCellId":1,"myTeam":[{"cellId":1,"championPickIntent":103,)"
    R"("assignedPosition":"MIDDLE"}],"theirTeam":[],"actions":[]})";

// Runs on the application's runtime; its only job is to move run_session's outcome into the
// promise so the test thread can wait on the future, while the shared_ptr keeps the state alive
// for the whole coroutine.
boost::asio::awaitable<void> run_and_report(EmitEvent emit, std::shared_ptr<LcuState> state,
                                            LcuCredentials credentials,
                                            std::shared_ptr<std::promise<Outcome>> done) {
  done->set_value(co_await run_session(std::move(emit), *state, std::move(credentials)));
}

// One session against the fake client, its statuses recorded by a headless
// application.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The client uses the application's executor and trusts only the fake's CA certificate; if it
    // cannot be built, the test stops here.
    auto client = build_http_client(app.runtime().executor(), lcu.ca_pem());
    ASSERT_TRUE(client) << client.error();
    state = std::make_shared<LcuState>(client.value());
  }

  void start() {
    // The future is taken before spawning, so wait_for_end always has something to wait on, even
    // if the session finishes at once.
    auto done = std::make_shared<std::promise<Outcome>>();
    outcome = done->get_future();
    shell::AppHandle handle = app.handle();
    // The handle is captured by value; each call forwards the event name and payload to the
    // application, which records them for status() and emitted().
    EmitEvent emit = [handle](std::string_view name, std::string payload) {
      return handle.emit(name, std::move(payload));
    };
    app.runtime().spawn(run_and_report(emit, state, lcu.credentials(), done));
  }

  // The outer optional is empty on timeout; the inner one is the session's own result, empty after
  // a normal end.
  std::optional<Outcome> wait_for_end(std::chrono::seconds limit = 10s) {
    if (outcome.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return outcome.get();
  }

  // The `index`th published status, parsed.
  Json status(std::size_t index) {
    // Waits up to ten seconds for the index-th emission; if none comes, a failure is recorded and
    // an empty Json keeps later indexing harmless.
    auto sent = app.wait_for_emit(index, 10000ms);
    if (!sent) {
      ADD_FAILURE() << "no status #" << index;
      return Json();
    }
    EXPECT_EQ(sent->name, "lcu-status");
    auto value = parse_json(sent->payload);
    EXPECT_TRUE(value) << sent->payload;
    return value ? *value : Json();
  }

  void serve_reads(Answer phase, Answer summoner, Answer session) {
    // Each route answers GET on one path; the Answer decides status, body and any delay or dropped
    // connection.
    lcu.set_route("GET", kPhasePath, std::move(phase));
    lcu.set_route("GET", kSummonerPath, std::move(summoner));
    lcu.set_route("GET", kSessionPath, std::move(session));
  }

  fake::FakeLcu lcu;
  shell::testing::HeadlessApp app;
  std::shared_ptr<LcuState> state;
  std::future<Outcome> outcome;
};

TEST_F(SessionTest, SubscribesReadsPublishesThenFollowsEventsUntilANormalClose) {
  // The phase answer is held back so that an event arrives during the reads.
  serve_reads(Answer::json(200, R"("Lobby")").after(500ms), Answer::json(404, R"({"message":"x"})"),
              Answer::json(200, kSessionJson));
  // The phase answer is delayed by 500 ms so that an event can be pushed while the reads are still
  // running.
  start();

  // Subscription messages are [5, topic], where the topic is OnJsonApiEvent_ followed by the
  // resource path with its slashes turned into underscores; all three must arrive before any read.
  ASSERT_TRUE(lcu.wait_for_subscriptions(3));
  EXPECT_EQ(lcu.subscriptions(),
            (std::vector<std::string>{R"([5,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"])",
                                      R"([5,"OnJsonApiEvent_lol-summoner_v1_current-summoner"])",
                                      R"([5,"OnJsonApiEvent_lol-champ-select_v1_session"])"}));
  // Waiting for the first request guarantees the phase event below is pushed while the delayed
  // phase read is outstanding.
  ASSERT_TRUE(lcu.wait_for_requests(1));
  ASSERT_TRUE(lcu.push_event("OnJsonApiEvent_lol-gameflow_v1_gameflow-phase", kPhasePath, "Update",
                             R"("ChampSelect")"));

  // Read while in the lobby, the session still gives a view; nobody signed in.
  Json first = status(0);
  // The first status still says Lobby even though a ChampSelect event has already arrived, so the
  // held event is applied only after this publication; a 404 summoner gives null, and the session
  // read builds a view whatever the phase.
  EXPECT_EQ(first["connected"], true);
  EXPECT_EQ(first["phase"], "Lobby");
  EXPECT_TRUE(first["summoner"].is_null());
  EXPECT_EQ(first["champSelect"]["championId"], 103);
  EXPECT_EQ(first["champSelect"]["assignedPosition"], "MIDDLE");
  EXPECT_TRUE(first["error"].is_null());

  std::vector<std::string> paths;
  for (const auto& request : lcu.requests()) paths.push_back(request.target);
  // The reads go out in the fixed order phase, summoner, session.
  EXPECT_EQ(paths, (std::vector<std::string>{kPhasePath, kSummonerPath, kSessionPath}));

  // The event that waited during the reads comes next; the view stays.
  Json second = status(1);
  EXPECT_EQ(second["phase"], "ChampSelect");
  EXPECT_EQ(second["champSelect"], first["champSelect"]);

  // Whatever cannot be applied is passed over without ending the session.
  lcu.push_text("not json");
  // The repeated phase is no change and publishes nothing; the binary frame would change the phase
  // to Lobby but is ignored, as the third status's ChampSelect shows; the ping must not end the
  // session.
  lcu.push_text(R"([8,"t",{"uri":"/lol-gameflow/v1/gameflow-phase","data":"ChampSelect"}])");
  lcu.push_binary(R"([8,"t",{"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"}])");
  lcu.ping();
  ASSERT_TRUE(lcu.push_event("OnJsonApiEvent_lol-summoner_v1_current-summoner", kSummonerPath,
                             "Update", kSummonerJson));
  Json third = status(2);
  EXPECT_EQ(third["summoner"]["gameName"], "Ahri Main");
  EXPECT_EQ(third["phase"], "ChampSelect");

  // A close handshake ends the session with no error; exactly three statuses confirms that none of
  // the ignored frames published one.
  ASSERT_TRUE(lcu.close_websocket());
  auto end = wait_for_end();
  ASSERT_TRUE(end) << "the session did not end";
  EXPECT_EQ(*end, std::nullopt);
  EXPECT_EQ(app.emitted().size(), 3u);
}

// The 20 MiB filler pushes the frame over the websocket layer's default message limit, so the
// session must raise that limit to apply the event.
TEST_F(SessionTest, AFrameOfSeveralMegabytesIsApplied) {
  serve_reads(Answer::json(200, R"("ChampSelect")"), Answer::json(200, kSummonerJson),
              Answer::json(404, "{}"));
  start();
  // A 404 session read gives a null view, so the 86 below can only come from the event.
  EXPECT_TRUE(status(0)["champSelect"].is_null());

  // Larger than the websocket layer's default message limit.
  const std::string filler(20 * 1024 * 1024, 'x');
  const std::string data = R"({"localPlayerCellId":1,"filler":")" + filler +
                           R"(","myTeam":[{"cellId":1,"championId":86}]})";
  ASSERT_TRUE(
      lcu.push_event("OnJsonApiEvent_lol-champ-select_v1_session", kSessionPath, "Update", data));
  EXPECT_EQ(status(1)["champSelect"]["championId"], 86);
  // Applying the large frame must not end the session.
  EXPECT_FALSE(outcome.wait_for(0s) == std::future_status::ready);
}

struct EndCase {
  const char* name;
  Answer phase;
  // When set, the fake refuses the websocket upgrade with this HTTP status.
  std::optional<unsigned> refuse_upgrade;
  bool drop_after_connected;
  // The outcome must begin with this prefix and have text after it.
  const char* error_prefix;  // nullptr: no error
  // Whether one connected status is published before the session ends.
  bool connected_published;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class SessionEnd : public SessionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SessionEnd, EndsWithItsReason) {
  const EndCase& c = GetParam();
  serve_reads(c.phase, Answer::json(404, "{}"), Answer::json(404, "{}"));
  if (c.refuse_upgrade) lcu.refuse_upgrade(c.refuse_upgrade);
  start();

  if (c.connected_published) {
    Json first = status(0);
    EXPECT_EQ(first["connected"], true);
    if (c.drop_after_connected) {
      ASSERT_TRUE(lcu.drop_websocket());
    }
  }
  auto end = wait_for_end();
  ASSERT_TRUE(end) << "the session did not end";
  ASSERT_TRUE(*end);
  // rfind with position 0 only matches at the start, so this tests for a prefix.
  EXPECT_EQ((*end)->rfind(c.error_prefix, 0), 0u) << **end;
  EXPECT_GT((*end)->size(), std::string(c.error_prefix).size()) << **end;
  // The message may describe the failure but must never contain the fake's token.
  EXPECT_EQ((*end)->find(lcu.token()), std::string::npos);
  // A refused upgrade or a failed phase read publishes nothing; only the dropped connection, which
  // fails after the reads, publishes its one status.
  EXPECT_EQ(app.emitted().size(), c.connected_published ? 1u : 0u);
}

// Failures before the stream is established share one prefix; losing the stream afterwards has
// another.
INSTANTIATE_TEST_SUITE_P(
    Failures, SessionEnd,
    ::testing::Values(EndCase{"refused_upgrade", Answer::json(200, R"("Lobby")"), 403, false,
                              "Client injoignable : ", false},
                      EndCase{"phase_transport_failure", Answer::close(), std::nullopt, false,
                              "Client injoignable : ", false},
                      EndCase{"dropped_connection", Answer::json(404, R"({"message":"none"})"),
                              std::nullopt, true, "Connexion au client perdue : ", true}),
    [](const auto& info) { return std::string(info.param.name); });

// However the connection ends after the client's close frame, the stream has
// ended normally.
class SessionNormalEnd : public SessionTest, public ::testing::WithParamInterface<const char*> {};

// A close handshake, or a TCP end after the client's close frame without a TLS close notice, must
// both count as a normal end.
TEST_P(SessionNormalEnd, AfterTheClientsCloseFrameLeavesNoError) {
  serve_reads(Answer::json(200, R"("Lobby")"), Answer::json(404, "{}"), Answer::json(404, "{}"));
  start();
  EXPECT_EQ(status(0)["connected"], true);
  const std::string how = GetParam();
  ASSERT_TRUE(how == "close_handshake" ? lcu.close_websocket()
                                       : lcu.close_websocket_without_tls_notice());
  auto end = wait_for_end();
  ASSERT_TRUE(end) << "the session did not end";
  EXPECT_EQ(*end, std::nullopt) << **end;
}

INSTANTIATE_TEST_SUITE_P(Closes, SessionNormalEnd,
                         ::testing::Values("close_handshake", "tcp_end_without_tls_notice"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(SessionTest, APhaseAnswerThatIsNotAStringLeavesThePhaseNull) {
  // A 404 phase body that is an object, an empty summoner object and a session with no local cell
  // each leave their field null, yet the session still reports connected.
  serve_reads(Answer::json(404, R"({"message":"no phase"})"), Answer::json(200, "{}"),
              Answer::json(200, R"({"myTeam":[]})"));
  start();
  Json first = status(0);
  EXPECT_EQ(first["connected"], true);
  EXPECT_TRUE(first["phase"].is_null());
  EXPECT_TRUE(first["summoner"].is_null());
  EXPECT_TRUE(first["champSelect"].is_null());
  // Stopping the fake must end the session; its outcome is not examined here.
  lcu.stop();
  auto end = wait_for_end();
  ASSERT_TRUE(end);
}

}  // namespace
}  // namespace corvane
