/*
 * Feeds champion-select session JSON to build_champ_select and compares the written view, or the
 * marker "none" when no view is built, with an expected string. Cases are value parameters, named
 * by their name field both in test names and in failure output. The session is parsed first, so a
 * case exercises build_champ_select only when its JSON is valid.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "models/json.hpp"
#include "models/writers.hpp"
#include "monitor/champ_select.hpp"

namespace corvane {
namespace {

// A parse failure is recorded with the offending text, but a default Json is still returned so the
// builder runs and the comparison reports too.
Json parsed(const std::string& text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : Json();
}

// "none" cannot be the output of serialize_champ_select, so it tells an absent view apart from any
// real one.
std::string view_text(const std::optional<ChampSelect>& view) {
  return view ? serialize_champ_select(*view) : "none";
}

struct ViewCase {
  const char* name;
  const char* session;
  const char* view;  // written form, or "none"
};

// Without this overload gtest would print the raw bytes of the struct when a case fails.
void PrintTo(const ViewCase& c, std::ostream* os) {
  *os << c.name;
}

// The other cases show that a member's own championId beats its pick intent, that lock depends on
// a completed pick by the local cell whatever its champion, that every member of the local cell is
// marked isMe but the first decides the view, that a positional array form is read in object field
// order, and that a missing local cell, a local cell only in theirTeam, a non-string position, an
// action group that is not an array, or a session that is not an object or array gives no view.
class BuildChampSelect : public ::testing::TestWithParam<ViewCase> {};

TEST_P(BuildChampSelect, GivesTheView) {
  EXPECT_EQ(view_text(build_champ_select(parsed(GetParam().session))), GetParam().view);
}

// The local player is cell 2; cell 7 of the other team plays the same cell id.
constexpr const char* kFullSession = R"({
  "localPlayerCellId": 2,
  "myTeam": [
    {"cellId": 1, "championId": 0, "championPickIntent": 0, "assignedPosition": ""},
    {"cellId": 2, "championId": 0, "championPickIntent": 157, "assignedPosition": "MIDDLE",
     "spell1Id": 4, "spell2Id": null}
  ],
  "theirTeam": [
    {"cellId": 2, "championId": 0, "championPickIntent": 10, "assignedPosition": "top"},
    {"cellId": 7, "championId": 55}
  ],
  "actions": [
    [{"actorCellId": 1, "championId": 11, "completed": true, "type": "ban"},
     {"actorCellId": 7, "championId": 0, "completed": true, "type": "ban"},
     {"actorCellId": 7, "championId": 22, "completed": false, "type": "ban"}],
    [{"actorCellId": 8, "championId": 11, "completed": true, "type": "ban"},
     {"actorCellId": 9, "championId": 33, "completed": true, "type": "ban"},
     {"actorCellId": 1, "championId": 99, "completed": true, "type": "pick"},
     {"actorCellId": 2, "championId": 157, "completed": false, "type": "pick"},
     {"actorCellId": 2, "championId": 44, "completed": true, "type": "Ban"}]
  ],
  "timer": {"phase": "BAN_PICK"}
})";

// Tracing the full session: local cell 2 has championId 0, so its intent 157 is shown; its pick is
// not completed, so locked is false. Cell 1's zero ids and empty position come out null.
// theirTeam's cell 2 is not marked isMe and shows null despite intent 10. Bans keep only completed
// "ban" actions with a nonzero champion, once each: 11 (twice), 33; 0, the uncompleted 22 and the
// "Ban" action are dropped.
INSTANTIATE_TEST_SUITE_P(
    Sessions, BuildChampSelect,
    ::testing::Values(
        ViewCase{"full", kFullSession,
                 R"({"championId":157,"locked":false,"assignedPosition":"MIDDLE",)"
                 R"("myTeam":[{"championId":null,"position":null,"isMe":false},)"
                 R"({"championId":157,"position":"MIDDLE","isMe":true}],)"
                 R"("theirTeam":[{"championId":null,"position":"top","isMe":false},)"
                 R"({"championId":55,"position":null,"isMe":false}],"bans":[11,33]})"},
        ViewCase{"picked_champion_wins_over_intent_and_lock_ignores_champion",
                 R"({"localPlayerCellId": -1,
                     "myTeam": [{"cellId": -1, "championId": 86, "championPickIntent": 157}],
                     "actions": [[{"actorCellId": -1, "championId": 0, "completed": true,
                                   "type": "pick"}]]})",
                 R"({"championId":86,"locked":true,"assignedPosition":null,)"
                 R"("myTeam":[{"championId":86,"position":null,"isMe":true}],)"
                 R"("theirTeam":[],"bans":[]})"},
        ViewCase{"every_member_of_the_local_cell_is_me_the_first_decides",
                 R"({"localPlayerCellId": 4,
                     "myTeam": [{"cellId": 4, "assignedPosition": "JUNGLE"},
                                {"cellId": 4, "championId": 3, "assignedPosition": "TOP"}]})",
                 R"({"championId":null,"locked":false,"assignedPosition":"JUNGLE",)"
                 R"("myTeam":[{"championId":null,"position":"JUNGLE","isMe":true},)"
                 R"({"championId":3,"position":"TOP","isMe":true}],"theirTeam":[],"bans":[]})"},
        ViewCase{"array_form", R"([5, [[5, 0, 12, "utility"]], [], []])",
                 R"({"championId":12,"locked":false,"assignedPosition":"utility",)"
                 R"("myTeam":[{"championId":12,"position":"utility","isMe":true}],)"
                 R"("theirTeam":[],"bans":[]})"},
        ViewCase{"local_player_not_in_own_team",
                 R"({"localPlayerCellId": 2, "myTeam": [{"cellId": 1}],
                     "theirTeam": [{"cellId": 2}]})",
                 "none"},
        ViewCase{"no_local_cell", R"({"myTeam": [{"cellId": 0}]})", "none"},
        ViewCase{"unreadable_member",
                 R"({"localPlayerCellId": 1, "myTeam": [{"cellId": 1, "assignedPosition": 3}]})",
                 "none"},
        ViewCase{"group_of_actions_is_an_object",
                 R"({"localPlayerCellId": 1, "myTeam": [{"cellId": 1}],
                     "actions": [{"actorCellId": 1}]})",
                 "none"},
        ViewCase{"not_a_session", R"("ChampSelect")", "none"}, ViewCase{"null", "null", "none"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
