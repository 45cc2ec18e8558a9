/*
 * Tests the document builders used when importing a build: the rune page body, the spell pair with
 * its rule for spell 4, the local member's spells read from a champion-select session, item
 * tallies and item-set blocks, merging a new item set into the player's item-set document, and
 * random UUIDs. JSON kinds matter throughout. same_json treats an integer and a fractional number,
 * or a number and a text, as different, and the session and merge tests rely on that to reject ids
 * of the wrong kind. Compact output lists object keys in sorted order.
 */
#include "import/documents.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "models/json.hpp"

namespace corvane {
namespace {

// Every text these tests parse is valid JSON, so value() is never reached on an error.
Json parse(const std::string& text) {
  return parse_json(text).value();
}

// Only the champion varies; the runes, the spells 4 and 14, and two item blocks (the second one
// empty) are fixed.
ImportRequest request_for(std::uint32_t champion, std::string name) {
  ImportRequest request;
  request.championId = champion;
  request.championName = std::move(name);
  request.runes = Runes{8100, 8300, {8112, 8139, 8138}};
  request.spells[0] = 4;
  request.spells[1] = 14;
  request.itemBlocks = {ItemBlock{"Départ", {1055, 2003, 2003}}, ItemBlock{"Vide", {}}};
  return request;
}

// Passes only for a JSON string whose first seven bytes are "Corvane" in exact case. Non-strings
// fail, whatever they contain.
TEST(ProductName, TestsTheFirstSevenBytes) {
  struct Case {
    const char* json;
    bool passes;
  };
  const std::vector<Case> cases = {
      {R"("Corvane")", true},    {R"("Corvane Ahri")", true},
      {R"("CorvaneX")", true},   {R"("corvane Ahri")", false},
      {R"("Corvan")", false},    {R"(" Corvane")", false},
      {"null", false},           {"7", false},
      {R"(["Corvane"])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_product_name(parse(c.json)), c.passes) << c.json;
}

TEST(SameJson, ComparesKindAndValue) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"3", "3", true},
      {"3", "3.0", false},
      {"3.0", "3.0", true},
      {"-1", "-1", true},
      {"3", R"("3")", false},
      {"null", "null", true},
      {"0", "null", false},
      {"false", "0", false},
      {"[1,2]", "[1,2]", true},
      {"[1,2]", "[1,2.0]", false},
      {R"({"a":1})", R"({"a":1})", true},
      {R"({"a":1})", R"({"a":1.0})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_json(parse(c.a), parse(c.b)), c.equal) << c.a << " vs " << c.b;
  }
  // A value built in code (signed) against the same value read from text (unsigned).
  EXPECT_TRUE(same_json(Json(3), parse("3")));
  EXPECT_FALSE(same_json(Json(-3), parse("3")));
}

// The page name is "Corvane " followed by the champion name, so an empty name leaves the trailing
// space.
TEST(RunePage, DocumentFromRequest) {
  EXPECT_EQ(to_compact_json(rune_page_body(request_for(103, "Ahri"))),
            R"({"current":true,"name":"Corvane Ahri","primaryStyleId":8100,)"
            R"("selectedPerkIds":[8112,8139,8138],"subStyleId":8300})");
  EXPECT_EQ(rune_page_body(request_for(1, ""))["name"], "Corvane ");
}

// When both pairs hold spell 4 in different slots, the requested pair is swapped so that 4 sits
// where the current pair has it: {4,14} with current {14,4} sends {14,4}. If current lacks 4
// ({12,7}), or the request lacks it ({12,14}), the request is sent as it is.
TEST(FlashRule, KeepsFlashOnTheKeyThePlayerUses) {
  struct Case {
    std::array<std::uint32_t, 2> requested, current, sent;
  };
  const std::vector<Case> cases = {
      {{4, 14}, {14, 4}, {14, 4}}, {{4, 14}, {4, 14}, {4, 14}}, {{4, 14}, {12, 7}, {4, 14}},
      {{14, 4}, {4, 12}, {4, 14}}, {{14, 4}, {12, 4}, {14, 4}}, {{12, 14}, {4, 12}, {12, 14}},
      {{4, 4}, {7, 4}, {4, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply_flash_rule(c.requested, c.current), c.sent)
        << c.requested[0] << "," << c.requested[1] << " with " << c.current[0] << ","
        << c.current[1];
  }
}

// The local member is the first myTeam entry whose cellId equals localPlayerCellId under
// same_json. Two missing keys compare as null and so match the first member. Spell ids that are
// not non-negative integers count as 0, and large ones keep their low 32 bits: 4294967300 is 2^32
// + 4, giving 4.
TEST(CurrentSpells, FindsTheLocalMemberByJsonEquality) {
  struct Case {
    const char* name;
    const char* session;
    std::array<std::uint32_t, 2> spells;
  };
  const std::vector<Case> cases = {
      {"second member is local",
       R"({"localPlayerCellId":2,"myTeam":[{"cellId":1,"spell1Id":3,"spell2Id":4},)"
       R"({"cellId":2,"spell1Id":14,"spell2Id":4}]})",
       {14, 4}},
      {"a fractional cell id never matches",
       R"({"localPlayerCellId":2,"myTeam":[{"cellId":2.0,"spell1Id":14,"spell2Id":4}]})",
       {0, 0}},
      {"a text cell id never matches",
       R"({"localPlayerCellId":2,"myTeam":[{"cellId":"2","spell1Id":14,"spell2Id":4}]})",
       {0, 0}},
      {"both keys missing count as null: the first member",
       R"({"myTeam":[{"spell1Id":4,"spell2Id":12},{"spell1Id":1,"spell2Id":2}]})",
       {4, 12}},
      {"no member matches",
       R"({"localPlayerCellId":9,"myTeam":[{"cellId":1,"spell1Id":4}]})",
       {0, 0}},
      {"no team", R"({"localPlayerCellId":1})", {0, 0}},
      {"team not an array", R"({"localPlayerCellId":1,"myTeam":{"cellId":1}})", {0, 0}},
      {"spells of other kinds count as 0",
       R"({"localPlayerCellId":-1,"myTeam":[{"cellId":-1,"spell1Id":-4,"spell2Id":4.0}]})",
       {0, 0}},
      {"spells keep their low 32 bits",
       R"({"localPlayerCellId":0,"myTeam":[{"cellId":0,"spell1Id":4294967300,"spell2Id":7}]})",
       {4, 7}},
      {"an empty answer", "null", {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(current_spells(parse(c.session)), c.spells) << c.name;
}

// Each distinct id appears once, in the order first seen, with its count, and is written as
// decimal text.
TEST(ItemEntries, CountsInFirstSeenOrder) {
  EXPECT_EQ(to_compact_json(item_entries(tally_ids({7, 3, 7}))),
            R"([{"count":2,"id":"7"},{"count":1,"id":"3"}])");
  EXPECT_EQ(to_compact_json(item_entries(tally_ids({}))), "[]");
  EXPECT_EQ(to_compact_json(item_entries(tally_ids({0, 4294967295u, 0, 0}))),
            R"([{"count":3,"id":"0"},{"count":1,"id":"4294967295"}])");
}

// The two summoner-spell conditions are always written empty, and the title becomes "type".
TEST(ItemSetBlock, WritesTitleAndEntries) {
  EXPECT_EQ(to_compact_json(item_set_block(ItemBlock{"Départ", {1055, 2003, 2003}})),
            R"({"hideIfSummonerSpell":"","items":[{"count":1,"id":"1055"},)"
            R"({"count":2,"id":"2003"}],"showIfSummonerSpell":"","type":"Départ"})");
  EXPECT_EQ(to_compact_json(item_set_block(ItemBlock{"", {}})),
            R"({"hideIfSummonerSpell":"","items":[],"showIfSummonerSpell":"","type":""})");
}

constexpr const char* kUid = "00000000-0000-4000-8000-000000000000";

// The set that merge_item_set should append for request_for(103, "Ahri"), with both of its blocks,
// including the empty one.
std::string new_set_for_ahri() {
  return R"({"associatedChampions":[103],"associatedMaps":[11],"blocks":[)"
         R"({"hideIfSummonerSpell":"","items":[{"count":1,"id":"1055"},{"count":2,"id":"2003"}],)"
         R"("showIfSummonerSpell":"","type":"Départ"},)"
         R"({"hideIfSummonerSpell":"","items":[],"showIfSummonerSpell":"","type":"Vide"}],)"
         R"("map":"any","mode":"any","preferredItemSlots":[],"priority":false,"sortrank":0,)"
         R"("startedFrom":"blank","title":"Corvane Ahri","type":"custom","uid":")" +
         std::string(kUid) + R"("})";
}

// Only sets titled with "Corvane" in exact case whose associatedChampions holds the integer 103
// are removed: "old" and "both" go. A fractional or text 103, a missing list, a lower-case title
// and the non-object 7 stay. The new set is appended last, and the other top-level keys are kept.
TEST(MergeItemSet, ReplacesOnlyOurSetForThisChampion) {
  Json document = parse(R"({"accountId":5,"timestamp":1,"itemSets":[
      {"title":"Corvane Ahri","associatedChampions":[103],"uid":"old"},
      {"title":"Mine","associatedChampions":[103],"uid":"user"},
      {"title":"Corvane Lux","associatedChampions":[99],"uid":"lux"},
      {"title":"Corvane Both","associatedChampions":[99,103],"uid":"both"},
      {"title":"Corvane Frac","associatedChampions":[103.0],"uid":"frac"},
      {"title":"Corvane Text","associatedChampions":["103"],"uid":"text"},
      {"title":"Corvane None","uid":"none"},
      {"title":"corvane Ahri","associatedChampions":[103],"uid":"lower"},
      7
  ]})");
  ASSERT_TRUE(merge_item_set(document, request_for(103, "Ahri"), kUid));

  std::vector<Json> uids;
  // Non-object entries are pushed as they are, so the 7 keeps its place in the list.
  for (const auto& set : document["itemSets"]) uids.push_back(set.is_object() ? set["uid"] : set);
  EXPECT_EQ(uids, (std::vector<Json>{"user", "lux", "frac", "text", "none", "lower", 7, kUid}));
  EXPECT_EQ(to_compact_json(document["itemSets"].back()), new_set_for_ahri());
  EXPECT_EQ(document["accountId"], 5);
  EXPECT_EQ(document["timestamp"], 1);
  // Three keys are left, so no key was added.
  EXPECT_EQ(document.size(), 3u);
}

TEST(MergeItemSet, StartsAFreshListWhenThereIsNone) {
  // A missing or null itemSets becomes a one-entry array holding the new set, and other keys keep
  // their values.
  for (const char* text : {"{}", R"({"itemSets":null,"other":[1]})", R"({"zzz":true})"}) {
    Json document = parse(text);
    const Json before = document;
    ASSERT_TRUE(merge_item_set(document, request_for(103, "Ahri"), kUid)) << text;
    ASSERT_EQ(document["itemSets"].size(), 1u) << text;
    EXPECT_EQ(to_compact_json(document["itemSets"][0]), new_set_for_ahri()) << text;
    for (auto entry = before.begin(); entry != before.end(); ++entry) {
      if (entry.key() != "itemSets") {
        EXPECT_EQ(document[entry.key()], entry.value());
      }
    }
    // The key count grows by one only when itemSets was missing.
    EXPECT_EQ(document.size(), before.contains("itemSets") ? before.size() : before.size() + 1);
  }
}

// Whatever a document we do not understand holds stays the client's.
TEST(MergeItemSet, RefusesDocumentsItCannotMergeInto) {
  for (const char* text :
       {"null", "[]", R"([{"title":"x"}])", R"("sets")", "3", "true",
        R"({"itemSets":{"0":{"title":"Mine"}},"other":[1]})", R"({"itemSets":"x","zzz":true})",
        R"({"itemSets":0})", R"({"itemSets":false})"}) {
    Json document = parse(text);
    const auto outcome = merge_item_set(document, request_for(103, "Ahri"), kUid);
    ASSERT_FALSE(outcome) << text;
    EXPECT_EQ(outcome.error(), kUnreadableItemSets);
    EXPECT_EQ(document, parse(text)) << "left untouched";
  }
}

TEST(Uuid, RandomVersionFour) {
  // Lower-case hex only, with version digit 4 and the variant digit 8, 9, a or b.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 32; ++i) {
    const auto uid = new_uuid_v4();
    ASSERT_TRUE(uid);
    EXPECT_TRUE(std::regex_match(*uid, form)) << *uid;
    seen.insert(*uid);
  }
  // All 32 draws must differ.
  EXPECT_EQ(seen.size(), 32u);
}

}  // namespace
}  // namespace corvane
