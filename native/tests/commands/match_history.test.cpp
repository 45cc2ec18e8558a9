/*
 * Unit tests for the match history readers. parse_match_entry turns one game object into a
 * creation time and a "platform_gameId" id, or into nothing. parse_match_ids collects the usable
 * entries under games.games and orders them newest first, with equal times kept in input order.
 */
#include "lcu/match_history.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "models/json.hpp"

namespace corvane {
namespace {

Json parse(const std::string& text) {
  return parse_json(text).value();
}

// Builds one game object from raw JSON fragments, where an empty fragment omits that key. The
// trailing comma is removed so the object stays valid, and with all three fragments empty the
// result is "{}".
std::string game(const std::string& platform, const std::string& id, const std::string& creation) {
  std::string text = "{";
  if (!platform.empty()) text += R"("platformId":)" + platform + ",";
  if (!id.empty()) text += R"("gameId":)" + id + ",";
  if (!creation.empty()) text += R"("gameCreation":)" + creation + ",";
  if (text.back() == ',') text.pop_back();
  return text + "}";
}

TEST(MatchEntry, ReadsOrRejectsOneGame) {
  struct Case {
    std::string json;
    std::optional<MatchEntry> expected;
  };
  // gameId is accepted exactly within the int64 bounds, so 2^63 and 7.0 are rejected. An unusable
  // gameCreation becomes 0, but a negative integer such as -4 is kept.
  const std::vector<Case> cases = {
      {game(R"("EUW1")", "123", "1700"), MatchEntry{1700, "EUW1_123"}},
      {game(R"("AB1")", "-5", "3"), MatchEntry{3, "AB1_-5"}},
      {game(R"("EUW1")", "9223372036854775807", ""), MatchEntry{0, "EUW1_9223372036854775807"}},
      {game(R"("EUW1")", "-9223372036854775808", ""), MatchEntry{0, "EUW1_-9223372036854775808"}},
      // gameId must be an integer in the signed 64-bit range
      {game(R"("EUW1")", "7.0", "1"), std::nullopt},
      {game(R"("EUW1")", "9223372036854775808", "1"), std::nullopt},
      {game(R"("EUW1")", R"("7")", "1"), std::nullopt},
      {game(R"("EUW1")", "", "1"), std::nullopt},
      // platformId must be a string
      {game("", "1", "1"), std::nullopt},
      {game("5", "1", "1"), std::nullopt},
      {game("null", "1", "1"), std::nullopt},
      // an unusable gameCreation counts as 0
      {game(R"("NA1")", "1", "2.5"), MatchEntry{0, "NA1_1"}},
      {game(R"("NA1")", "1", "9223372036854775808"), MatchEntry{0, "NA1_1"}},
      {game(R"("NA1")", "1", R"("5")"), MatchEntry{0, "NA1_1"}},
      {game(R"("NA1")", "1", "-4"), MatchEntry{-4, "NA1_1"}},
      {"[\"NA1\", 1, 2]", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_match_entry(parse(c.json)), c.expected) << c.json;
  }
}

TEST(MatchIds, SortsNewestFirstKeepingTies) {
  // The expected order is 3 (time 30), then 1 and 5 (both 10, in input order), then 2 (no time, so
  // 0), then 8 ("late", so 0, after 2 by input order), then 6 (-1). Game 4 is dropped for its 4.0
  // id and game 7 for its missing platformId, even though their times would rank first.
  const Json value = parse(R"({"games":{"games":[
      {"platformId":"A","gameId":1,"gameCreation":10},
      {"platformId":"A","gameId":2},
      {"platformId":"A","gameId":3,"gameCreation":30},
      {"platformId":"A","gameId":4.0,"gameCreation":99},
      {"platformId":"A","gameId":5,"gameCreation":10},
      {"platformId":"A","gameId":6,"gameCreation":-1},
      {"gameId":7,"gameCreation":50},
      {"platformId":"A","gameId":8,"gameCreation":"late"}
  ]}})");
  EXPECT_EQ(parse_match_ids(value),
            (std::vector<std::string>{"A_3", "A_1", "A_5", "A_2", "A_8", "A_6"}));
}

// Twenty games, as many as the client sends: enough for an unstable sort to
// reorder equal creation times.
TEST(MatchIds, TwentyGamesKeepTheClientsOrderWithinEqualCreationTimes) {
  // i % 3 == 0 selects seven games at time 7 (i = 0, 3, ..., 18) and leaves thirteen at time 3.
  // Each group must keep its index order.
  Json games = Json::array();
  std::vector<std::string> newer;
  std::vector<std::string> older;
  for (int i = 0; i < 20; ++i) {
    const bool is_newer = i % 3 == 0;
    games.push_back(parse(game(R"("EUW1")", std::to_string(i), is_newer ? "7" : "3")));
    (is_newer ? newer : older).push_back("EUW1_" + std::to_string(i));
  }
  std::vector<std::string> expected = newer;
  expected.insert(expected.end(), older.begin(), older.end());
  // Wraps the array in the {"games":{"games":[...]}} shape that parse_match_ids reads.
  EXPECT_EQ(parse_match_ids(Json{{"games", {{"games", games}}}}), expected);
}

// A top-level array, a missing or non-object "games", and a non-array inner "games" all give an
// empty list rather than an error.
TEST(MatchIds, UnexpectedShapesGiveNothing) {
  for (const char* text :
       {R"([])", R"({})", R"(null)", R"({"games":[]})", R"({"games":{"games":{}}})",
        R"({"games":{"list":[]}})", R"({"games":{"games":null}})"}) {
    EXPECT_TRUE(parse_match_ids(parse(text)).empty()) << text;
  }
}

}  // namespace
}  // namespace corvane
