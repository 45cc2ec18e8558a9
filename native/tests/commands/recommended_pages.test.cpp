/*
 * Unit tests for reading the client's recommended rune pages. collect_ids pulls u32 ids from an
 * array of numbers or {"id":n} objects. parse_recommended_pages keeps only complete pages and
 * lowercases each position. It also drops any page whose perks repeat an earlier page's.
 */
#include "lcu/recommended_pages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/json.hpp"

namespace corvane {
namespace {

using Ids = std::vector<std::uint32_t>;

Json parse(const std::string& text) {
  return parse_json(text).value();
}

const char* kNinePerks = "[1,2,3,4,5,6,7,8,9]";

// Builds one page with secondary style 8300. It defaults to nine perks, spells [4,14] and primary
// style 8100, and appends extra as raw key-value text such as a position.
std::string page(const std::string& extra, const std::string& perks = kNinePerks,
                 const std::string& spells = "[4,14]", const std::string& primary = "8100") {
  return R"({"primaryPerkStyleId":)" + primary + R"(,"secondaryPerkStyleId":8300,"perks":)" +
         perks + R"(,"summonerSpellIds":)" + spells + (extra.empty() ? "" : "," + extra) + "}";
}

TEST(CollectIds, TakesNumbersAndObjectIds) {
  struct Case {
    const char* json;
    Ids expected;
  };
  // Only non-negative integers are kept, and larger values keep their low 32 bits. 4294967296
  // (2^32) reads as 0, 4294967297 reads as 1, and 2^64 - 1 reads as 4294967295. A non-array input
  // gives nothing.
  const std::vector<Case> cases = {
      {"[1, 2, 3]", {1, 2, 3}},
      {R"([{"id":1},{"id":2,"name":"x"},3])", {1, 2, 3}},
      {R"([-1, 2.0, "3", null, true, [4], {"id":-5}, {"id":6.5}, {"name":7}, 8])", {8}},
      {"[4294967295, 4294967296, 4294967297]", {4294967295u, 0, 1}},
      {R"([{"id":18446744073709551615}])", {4294967295u}},
      {R"({"id":1})", {}},
      {"null", {}},
      {"7", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(collect_ids(parse(c.json)), c.expected) << c.json;
}

// "MIDDLE" becomes "middle" and "ÉTÉ" becomes "été", so lowercasing reaches non-ASCII letters. A
// non-string position becomes "".
TEST(RecommendedPages, ReadsFieldsAndLowerCasesPosition) {
  const auto pages = parse_recommended_pages(
      parse("[" + page(R"("position":"MIDDLE")") + "," +
            page(R"("position":"ÉTÉ")", "[9,8,7,6,5,4,3,2,1]") + "," +
            page(R"("position":5)", R"([{"id":11},12,13,14,15,16,17,18,{"id":19}])") + "]"));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].position, "middle");
  EXPECT_EQ(pages[0].primaryStyleId, 8100u);
  EXPECT_EQ(pages[0].subStyleId, 8300u);
  EXPECT_EQ(pages[0].perks, (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(pages[0].spells, (Ids{4, 14}));
  EXPECT_EQ(pages[1].position, "été");
  EXPECT_EQ(pages[2].position, "");
  EXPECT_EQ(pages[2].perks, (Ids{11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

// 4294975396 is 2^32 + 8100 and reads as 8100. A negative or missing secondary style reads as 0,
// yet the page is still kept.
TEST(RecommendedPages, StyleIdsKeepLowBitsOrFallToZero) {
  const auto pages = parse_recommended_pages(parse(
      R"([{"primaryPerkStyleId":4294975396,"secondaryPerkStyleId":-3,"perks":)" +
      std::string(kNinePerks) + R"(,"summonerSpellIds":[4,14]},)" +
      R"({"primaryPerkStyleId":8100,"perks":[9,9,9,9,9,9,9,9,9],"summonerSpellIds":[4,14]}])"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].primaryStyleId, 8100u);  // 2^32 + 8100
  EXPECT_EQ(pages[0].subStyleId, 0u);
  EXPECT_EQ(pages[1].subStyleId, 0u);
}

// A page needs nine perks after unusable entries are skipped, a nonzero primary style and exactly
// two spells. Equal perks in the same order mark a duplicate whatever the spells or position,
// while a different order counts as a new page.
TEST(RecommendedPages, DropsIncompleteAndRepeatedPages) {
  struct Case {
    const char* name;
    std::string json;
    std::size_t kept;
  };
  const std::vector<Case> cases = {
      {"eight perks", "[" + page("", "[1,2,3,4,5,6,7,8]") + "]", 0},
      {"a skipped perk leaves eight", "[" + page("", R"([1,2,3,4,5,6,7,8,"9"])") + "]", 0},
      {"primary style 0", "[" + page("", kNinePerks, "[4,14]", "0") + "]", 0},
      {"primary style missing", "[" + page("", kNinePerks, "[4,14]", "null") + "]", 0},
      {"three spells", "[" + page("", kNinePerks, "[4,14,7]") + "]", 0},
      {"same perks, other spells and position",
       "[" + page(R"("position":"top")") + "," +
           page(R"("position":"jungle")", kNinePerks, "[1,2]") + "]",
       1},
      {"same perks in another order", "[" + page("") + "," + page("", "[2,1,3,4,5,6,7,8,9]") + "]",
       2},
      {"not an element object", R"([5, "page", null])", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_recommended_pages(parse(c.json)).size(), c.kept) << c.name;
  }
}

// When two pages have equal perks, the earlier page is kept together with its own position.
TEST(RecommendedPages, FirstOfEqualPerksWins) {
  const auto pages = parse_recommended_pages(
      parse("[" + page(R"("position":"TOP")") + "," + page(R"("position":"JUNGLE")") + "]"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].position, "top");
}

// Any top-level value other than an array yields no pages.
TEST(RecommendedPages, NonArrayAnswerGivesNothing) {
  for (const char* text : {"{}", "null", R"("pages")", "3"}) {
    EXPECT_TRUE(parse_recommended_pages(parse(text)).empty()) << text;
  }
}

}  // namespace
}  // namespace corvane
