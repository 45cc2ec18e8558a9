/*
 * Tests apply_event, which reads one websocket text frame and updates an LcuStatus in place,
 * returning true only when the status actually changes. Frames are arrays whose first element is
 * the event code 8 and whose third is an object naming a resource uri. Ignored frames must return
 * false and leave the status equal to a fresh in_champ_select(); applied frames are checked
 * through the written phase, summoner and view. Three resources are covered: the gameflow phase,
 * the current summoner and the champion-select session.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/writers.hpp"
#include "monitor/events.hpp"

namespace corvane {
namespace {

// A connected session in champion select with a view and a summoner.
LcuStatus in_champ_select() {
  // Baseline for every case: connected, in ChampSelect, with a summoner and a one-member view;
  // connected and error must survive every event.
  LcuStatus status;
  status.connected = true;
  status.phase = "ChampSelect";
  status.summoner = Summoner{"p-1", "Ahri Main", "EUW", 30, 29};
  status.champSelect = ChampSelect{};
  status.champSelect->championId = 103;
  status.champSelect->myTeam = {TeamMember{103, "MIDDLE", true}};
  return status;
}

// Wraps a payload in the event array; the topic text is arbitrary, and one applied case shows a
// null topic is accepted too.
std::string frame(const std::string& payload) {
  return "[8,\"topic\"," + payload + "]";
}

// A valid phase event to Lobby, reused on its own and as a prefix for malformed frames.
const std::string kLobby = frame(R"({"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"})");

class IgnoredFrames : public ::testing::TestWithParam<std::string> {};

TEST_P(IgnoredFrames, ChangeNothing) {
  LcuStatus status = in_champ_select();
  EXPECT_FALSE(apply_event(status, GetParam()));
  // Equality with a fresh baseline proves nothing was partly written before the frame was
  // rejected.
  EXPECT_TRUE(status_equals(status, in_champ_select()));
}

// Rejected: non-JSON text, trailing data after the array, arrays shorter than three, a first
// element other than the integer 8 (8.0, 8e0, "8", 7, -8), a payload that is not an object, a uri
// that is missing, null, case-changed, slash-suffixed or unknown. The last two repeat held values;
// the summoner's extra summonerId field still counts as the same summoner.
INSTANTIATE_TEST_SUITE_P(
    NotEventsOrNoUpdate, IgnoredFrames,
    ::testing::Values(
        "Lobby", "", R"({"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"})", "[]", "[8]",
        R"([8,"topic"])", kLobby + " []", kLobby + "x",
        R"([8.0,"t",{"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"}])",
        R"(["8","t",{"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"}])",
        R"([7,"t",{"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"}])",
        R"([-8,"t",{"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"}])",
        R"([8e0,"t",{"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"}])",
        frame(R"("/lol-gameflow/v1/gameflow-phase")"),
        frame(R"(["/lol-gameflow/v1/gameflow-phase","Lobby"])"),
        frame(R"({"uri":"/lol-gameflow/v1/gameflow-phase/","data":"Lobby"})"),
        frame(R"({"uri":"/lol-gameflow/v1/Gameflow-Phase","data":"Lobby"})"),
        frame(R"({"uri":null,"data":"Lobby"})"), frame(R"({"data":"Lobby"})"),
        frame(R"({"uri":"/lol-lobby/v2/lobby","eventType":"Delete"})"),
        // Repeating what is already held changes nothing either.
        frame(R"({"uri":"/lol-gameflow/v1/gameflow-phase","data":"ChampSelect"})"),
        frame(R"({"uri":"/lol-summoner/v1/current-summoner","eventType":"Update","data":)"
              R"({"puuid":"p-1","gameName":"Ahri Main","tagLine":"EUW","summonerLevel":30,)"
              R"("profileIconId":29,"summonerId":1}})")));

// Each expected field is the written JSON of that field after the event, or "null" when it is
// unset.
struct AppliedCase {
  const char* name;
  std::string text;
  // Expected fields after the event, each as written JSON.
  const char* phase;
  const char* summoner;
  const char* champSelect;
};

void PrintTo(const AppliedCase& c, std::ostream* os) {
  *os << c.name;
}

const char* const kSummoner =
    R"({"puuid":"p-1","gameName":"Ahri Main","tagLine":"EUW","summonerLevel":30,)"
    R"("profileIconId":29})";
// kView is what the baseline's view writes as.
const char* const kView =
    R"({"championId":103,"locked":false,"assignedPosition":null,)"
    R"("myTeam":[{"championId":103,"position":"MIDDLE","isMe":true}],"theirTeam":[],"bans":[]})";
// kNewView is the view built from a session whose local cell 0 is its only member, with no ids or
// position.
const char* const kNewView =
    R"({"championId":null,"locked":false,"assignedPosition":null,)"
    R"("myTeam":[{"championId":null,"position":null,"isMe":true}],"theirTeam":[],"bans":[]})";

// rest must begin with a comma, since it is appended after the uri member.
std::string phase_event(const std::string& rest) {
  return frame(R"({"uri":"/lol-gameflow/v1/gameflow-phase")" + rest + "}");
}
std::string session_event(const std::string& rest) {
  return frame(R"({"uri":"/lol-champ-select/v1/session")" + rest + "}");
}
std::string summoner_event(const std::string& rest) {
  return frame(R"({"uri":"/lol-summoner/v1/current-summoner")" + rest + "}");
}

class AppliedEvents : public ::testing::TestWithParam<AppliedCase> {};

TEST_P(AppliedEvents, UpdateTheirResource) {
  const AppliedCase& c = GetParam();
  LcuStatus status = in_champ_select();
  // Every applied case must report a change, and none may touch connected or error.
  EXPECT_TRUE(apply_event(status, c.text));
  EXPECT_TRUE(status.connected);
  EXPECT_FALSE(status.error);
  // The phase is wrapped in quotes by hand so it compares with the same written form as the
  // expectations.
  EXPECT_EQ(status.phase ? "\"" + *status.phase + "\"" : "null", c.phase);
  EXPECT_EQ(status.summoner ? serialize_summoner(*status.summoner) : "null", c.summoner);
  EXPECT_EQ(status.champSelect ? serialize_champ_select(*status.champSelect) : "null",
            c.champSelect);
}

// Any phase other than exactly "ChampSelect", even "champselect" or "", clears the view; a null or
// non-string phase or a Delete event unsets it. A session update replaces the view; one with no
// resolvable local player, or a Delete, clears it. A summoner may come as an array; one missing
// tagLine, or a Delete, clears it.
INSTANTIATE_TEST_SUITE_P(
    ThreeResources, AppliedEvents,
    ::testing::Values(
        AppliedCase{"lobby_clears_view", kLobby, "\"Lobby\"", kSummoner, "null"},
        AppliedCase{"topic_may_be_null_and_whitespace_may_follow",
                    R"( [8,null,{"uri":"/lol-gameflow/v1/gameflow-phase","data":"Lobby"},1] )"
                    "\n",
                    "\"Lobby\"", kSummoner, "null"},
        AppliedCase{"phase_in_another_case", phase_event(R"(,"data":"champselect")"),
                    "\"champselect\"", kSummoner, "null"},
        AppliedCase{"phase_not_a_string", phase_event(R"(,"data":5)"), "null", kSummoner, "null"},
        AppliedCase{"phase_null", phase_event(R"(,"data":null)"), "null", kSummoner, "null"},
        AppliedCase{"phase_deleted", phase_event(R"(,"eventType":"Delete","data":"ChampSelect")"),
                    "null", kSummoner, "null"},
        AppliedCase{"empty_phase", phase_event(R"(,"data":"")"), "\"\"", kSummoner, "null"},
        AppliedCase{"session_replaces_view",
                    session_event(R"(,"eventType":"Update","data":)"
                                  R"({"localPlayerCellId":0,"myTeam":[{"cellId":0}]})"),
                    "\"ChampSelect\"", kSummoner, kNewView},
        AppliedCase{"session_without_local_player",
                    session_event(R"(,"data":{"localPlayerCellId":0,"myTeam":[]})"),
                    "\"ChampSelect\"", kSummoner, "null"},
        AppliedCase{"session_without_local_cell",
                    session_event(R"(,"data":{"myTeam":[{"cellId":0}]})"), "\"ChampSelect\"",
                    kSummoner, "null"},
        AppliedCase{"session_deleted",
                    session_event(R"(,"eventType":"Delete","data":)"
                                  R"({"localPlayerCellId":0,"myTeam":[{"cellId":0}]})"),
                    "\"ChampSelect\"", kSummoner, "null"},
        AppliedCase{"summoner_changes",
                    summoner_event(R"(,"data":["p-1","Ahri Main","EUW",31,29])"), "\"ChampSelect\"",
                    R"({"puuid":"p-1","gameName":"Ahri Main","tagLine":"EUW",)"
                    R"("summonerLevel":31,"profileIconId":29})",
                    kView},
        AppliedCase{"unreadable_summoner_clears_it",
                    summoner_event(R"(,"data":{"puuid":"p-1","gameName":"Ahri Main",)"
                                   R"("summonerLevel":30,"profileIconId":29})"),
                    "\"ChampSelect\"", "null", kView},
        AppliedCase{"summoner_deleted",
                    summoner_event(R"(,"eventType":"Delete","data":)" + std::string(kSummoner)),
                    "\"ChampSelect\"", "null", kView}),
    [](const auto& info) { return std::string(info.param.name); });

// A session event builds the view whether the phase is Lobby or unset.
TEST(ApplyEvent, ASessionEventSetsTheViewWhateverThePhase) {
  for (const char* phase : {"Lobby", ""}) {
    LcuStatus status;
    // The empty string stands for a status with no phase at all.
    if (*phase) status.phase = phase;
    EXPECT_TRUE(apply_event(status, session_event(R"(,"data":{"localPlayerCellId":0,)"
                                                  R"("myTeam":[{"cellId":0}]})")));
    ASSERT_TRUE(status.champSelect) << phase;
    EXPECT_EQ(serialize_champ_select(*status.champSelect), kNewView);
  }
}

// Entering ChampSelect keeps the view already held, so the status matches the baseline; applying
// the same frame again is no change and returns false.
TEST(ApplyEvent, ChampSelectPhaseKeepsTheViewAndIsAChangeOnlyOnce) {
  LcuStatus status = in_champ_select();
  status.phase = "Lobby";
  const std::string text = phase_event(R"(,"data":"ChampSelect")");
  EXPECT_TRUE(apply_event(status, text));
  EXPECT_TRUE(status_equals(status, in_champ_select()));
  EXPECT_FALSE(apply_event(status, text));
}

}  // namespace
}  // namespace corvane
