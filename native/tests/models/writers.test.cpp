/*
 * Checks the JSON writers and status_equals against exact expectations. Each writer case produces
 * a string that must match a literal byte for byte and must also parse back through parse_json, so
 * field order, null handling and escaping are all fixed by these literals. The equality test
 * copies one fully populated status, changes one field per case, and requires status_equals to
 * give the same answer in both argument orders.
 */
#include "models/writers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "models/json.hpp"

namespace corvane {
namespace {

Summoner sample_summoner() {
  return {"p-1", "Zoé", "EUW", 30, 29};
}

// Fills every view field, and gives myTeam one member with values and one with null championId and
// position, so the writer must emit both forms.
ChampSelect sample_champ_select() {
  ChampSelect view;
  view.championId = 157;
  view.locked = true;
  view.assignedPosition = "middle";
  // TeamMember fields run championId, position, isMe.
  view.myTeam = {{157, "middle", true}, {std::nullopt, std::nullopt, false}};
  // The uppercase position is expected back unchanged, so the writer does not normalise case.
  view.theirTeam = {{64, "JUNGLE", false}};
  view.bans = {1, 2};
  return view;
}

// name labels failures through SCOPED_TRACE; write runs lazily inside the loop so each case's
// setup is traced too.
struct WriteCase {
  const char* name;
  std::function<std::string()> write;
  const char* expected;
};

// Every literal lists keys in declaration order with no whitespace, so reordering struct fields or
// writer calls breaks these cases.
TEST(Writers, CompactTextInFieldOrder) {
  const std::vector<WriteCase> cases = {
      {"initial status", [] { return serialize_status({}); },
       R"({"connected":false,"phase":null,"summoner":null,"champSelect":null,"error":null})"},
      {"full status",
       [] {
         LcuStatus s;
         s.connected = true;
         s.phase = "ChampSelect";
         s.summoner = sample_summoner();
         s.champSelect = sample_champ_select();
         return serialize_status(s);
       },
       R"({"connected":true,"phase":"ChampSelect",)"
       R"("summoner":{"puuid":"p-1","gameName":"Zoé","tagLine":"EUW","summonerLevel":30,"profileIconId":29},)"
       R"("champSelect":{"championId":157,"locked":true,"assignedPosition":"middle",)"
       R"("myTeam":[{"championId":157,"position":"middle","isMe":true},{"championId":null,"position":null,"isMe":false}],)"
       R"("theirTeam":[{"championId":64,"position":"JUNGLE","isMe":false}],"bans":[1,2]},"error":null})"},
      {"empty lists stay arrays",
       [] {
         LcuStatus s;
         // An engaged but default view must write empty lists as [] and unset optionals as null,
         // not omit them.
         s.champSelect = ChampSelect{};
         return serialize_status(s);
       },
       R"({"connected":false,"phase":null,"summoner":null,)"
       R"("champSelect":{"championId":null,"locked":false,"assignedPosition":null,"myTeam":[],"theirTeam":[],"bans":[]},"error":null})"},
      {"escaped error text",
       [] {
         LcuStatus s;
         s.error = "Connexion au client perdue : \"x\"\\y\nz\t\x01";
         return serialize_status(s);
       },
       R"({"connected":false,"phase":null,"summoner":null,"champSelect":null,)"
       R"("error":"Connexion au client perdue : \"x\"\\y\nz\t\u0001"})"},
      {"largest ids",
       [] {
         // 4294967295 is the largest 32-bit unsigned value; it must appear as plain digits with no
         // sign, fraction or exponent, and empty strings stay "".
         return serialize_summoner({"", "", "", 4294967295u, 0});
       },
       R"({"puuid":"","gameName":"","tagLine":"","summonerLevel":4294967295,"profileIconId":0})"},
      {"import steps",
       [] {
         // A step with nullopt writes "error":null; a step with text writes it escaped like any
         // other string.
         return serialize_import_steps({{"Runes", std::nullopt}, {"Sorts", "refusé \"x\""}});
       },
       R"([{"label":"Runes","error":null},{"label":"Sorts","error":"refusé \"x\""}])"},
      {"no import steps", [] { return serialize_import_steps({}); }, "[]"},
      {"recommended pages",
       [] {
         // Page fields run position, primaryStyleId, subStyleId, perks, spells; the second page
         // shows that empty vectors still write as [].
         return serialize_recommended_pages(
             {{"middle", 8100, 8300, {8112, 8139}, {4, 14}}, {"", 8000, 8200, {}, {}}});
       },
       R"([{"position":"middle","primaryStyleId":8100,"subStyleId":8300,"perks":[8112,8139],"spells":[4,14]},)"
       R"({"position":"","primaryStyleId":8000,"subStyleId":8200,"perks":[],"spells":[]}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.write();
    EXPECT_EQ(text, c.expected);
    // A second guard: text that matches the literal but is not valid JSON would mean the literal
    // itself is wrong.
    EXPECT_TRUE(parse_json(text)) << "not valid JSON";
  }
}

TEST(StatusEquals, DecidesWhatIsAChange) {
  LcuStatus base;
  base.connected = true;
  base.phase = "ChampSelect";
  base.summoner = sample_summoner();
  base.champSelect = sample_champ_select();

  struct Change {
    const char* name;
    std::function<void(LcuStatus&)> apply;
    bool equal;
  };
  // Only the unchanged copy compares equal; the rest show the comparison is case sensitive,
  // respects member order and list length, and tells null from "" and from 0, as well as an absent
  // view from an empty one.
  const std::vector<Change> changes = {
      {"copy", [](LcuStatus&) {}, true},
      {"connected", [](LcuStatus& s) { s.connected = false; }, false},
      {"phase case", [](LcuStatus& s) { s.phase = "champselect"; }, false},
      {"phase to null", [](LcuStatus& s) { s.phase.reset(); }, false},
      {"summonerLevel alone", [](LcuStatus& s) { s.summoner->summonerLevel = 31; }, false},
      {"summoner to null", [](LcuStatus& s) { s.summoner.reset(); }, false},
      {"myTeam order",
       [](LcuStatus& s) { std::swap(s.champSelect->myTeam[0], s.champSelect->myTeam[1]); }, false},
      {"member position null vs empty",
       [](LcuStatus& s) { s.champSelect->myTeam[1].position = ""; }, false},
      {"member championId null vs 0",
       [](LcuStatus& s) { s.champSelect->myTeam[1].championId = 0u; }, false},
      {"bans length", [](LcuStatus& s) { s.champSelect->bans.push_back(3); }, false},
      {"locked", [](LcuStatus& s) { s.champSelect->locked = false; }, false},
      {"null view vs empty view", [](LcuStatus& s) { s.champSelect = ChampSelect{}; }, false},
      {"error set", [](LcuStatus& s) { s.error = "x"; }, false},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so one case's change never carries into the next.
    LcuStatus changed = base;
    c.apply(changed);
    EXPECT_EQ(status_equals(base, changed), c.equal);
    // Asking in both orders catches a comparison that inspects only one side's optional.
    EXPECT_EQ(status_equals(changed, base), c.equal);
  }

  // Two default statuses that differ only in error text, then with error unset on one side:
  // neither pair may compare equal.
  LcuStatus a, b;
  a.error = "x";
  b.error = "y";
  EXPECT_FALSE(status_equals(a, b));
  b.error.reset();
  EXPECT_FALSE(status_equals(a, b));
  EXPECT_TRUE(status_equals(LcuStatus{}, LcuStatus{}));
  LcuStatus null_view, empty_view;
  empty_view.champSelect = ChampSelect{};
  EXPECT_FALSE(status_equals(null_view, empty_view));
}

}  // namespace
}  // namespace corvane
