/*
 * Checks the readers that turn JSON into SessionRaw, Summoner and ImportRequest. Each table pairs
 * a text with the exact message expected, or with nullptr when the read must succeed, and
 * expect_outcome compares the two. The value readers get a parsed Json, so repeated keys are
 * already merged into the later one and members are visited in ascending key order.
 * summoner_from_slice reads the raw text in written order, so it reports duplicates and trailing
 * characters instead. Structs also read from arrays holding their fields in order. Such an array
 * may stop after its last required field, but extra elements fail.
 */
#include "models/readers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/json.hpp"

namespace corvane {
namespace {

// A JSON text and the reader's message, or nullptr when it must read.
struct Case {
  std::string json;
  const char* error;
};

// A failing read must give exactly this message; a successful one must succeed, and its error text
// is printed only if it does not.
template <class R>
void expect_outcome(const Result<R>& result, const char* error) {
  if (error == nullptr) {
    EXPECT_TRUE(result) << result.error();
  } else {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), error);
  }
}

// Parses test text that must be valid; on failure it records a test failure and returns a null
// Json, so the reader still runs and reports its own message.
Json parsed(const std::string& text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : Json();
}

// A session holding `member` as the only member of its team.
std::string with_member(const std::string& member) {
  // Cell id 1 fills the session's required field, so only the member decides the outcome.
  return R"({"localPlayerCellId":1,"myTeam":[)" + member + "]}";
}

TEST(SessionReader, MembersAndTheirFieldTypes) {
  // cellId is signed 64-bit: -9223372036854775808 and 9223372036854775807 pass,
  // 9223372036854775808 fails by value, and -9223372036854775809, already parsed as a double,
  // fails by type. championId is u32: 4294967295 passes, 4294967296 and -1 fail by value, and
  // every double fails by type, even 7.0, 7e0 or -0. In the array form the third element is
  // championPickIntent and the fourth assignedPosition, so [3,5,0,7,1] reports the bad fourth
  // element before the extra fifth. Unknown keys are ignored.
  const std::vector<Case> cases = {
      {with_member(R"({"cellId":3})"), nullptr},
      {with_member("[3]"), nullptr},
      {with_member("[]"), "invalid length 0, expected struct TeamMemberRaw with 4 elements"},
      {with_member("{}"), "missing field `cellId`"},
      {with_member(R"({"CellId":3})"), "missing field `cellId`"},
      {with_member("null"), "invalid type: null, expected struct TeamMemberRaw"},
      {with_member("3"), "invalid type: integer `3`, expected struct TeamMemberRaw"},
      {with_member(R"({"cellId":-1})"), nullptr},
      {with_member(R"({"cellId":-9223372036854775808})"), nullptr},
      {with_member(R"({"cellId":9223372036854775807})"), nullptr},
      {with_member(R"({"cellId":9223372036854775808})"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {with_member(R"({"cellId":3.0})"), "invalid type: floating point `3.0`, expected i64"},
      {with_member(R"({"cellId":"3"})"), R"(invalid type: string "3", expected i64)"},
      {with_member(R"({"cellId":-9223372036854775809})"),
       "invalid type: floating point `-9.223372036854776e18`, expected i64"},
      {with_member(R"({"cellId":3,"championId":4294967295})"), nullptr},
      {with_member(R"({"cellId":3,"championId":4294967296})"),
       "invalid value: integer `4294967296`, expected u32"},
      {with_member(R"({"cellId":3,"championId":-1})"), "invalid value: integer `-1`, expected u32"},
      {with_member(R"({"cellId":3,"championId":7.0})"),
       "invalid type: floating point `7.0`, expected u32"},
      {with_member(R"({"cellId":3,"championId":7e0})"),
       "invalid type: floating point `7.0`, expected u32"},
      {with_member(R"({"cellId":3,"championId":-0})"),
       "invalid type: floating point `-0.0`, expected u32"},
      {with_member(R"({"cellId":3,"championId":1.5e-7})"),
       "invalid type: floating point `1.5e-7`, expected u32"},
      {with_member(R"({"cellId":3,"championId":"7"})"),
       R"(invalid type: string "7", expected u32)"},
      {with_member(R"({"cellId":3,"championId":null})"), "invalid type: null, expected u32"},
      {with_member(R"({"cellId":3,"championPickIntent":true})"),
       "invalid type: boolean `true`, expected u32"},
      {with_member(R"({"cellId":3,"assignedPosition":5})"),
       "invalid type: integer `5`, expected a string"},
      {with_member(R"({"cellId":3,"assignedPosition":[]})"),
       "invalid type: sequence, expected a string"},
      {with_member(R"([3,5,0,"top"])"), nullptr},
      {with_member(R"([3,5,0,"top",1])"), "invalid length 5, expected fewer elements in array"},
      {with_member(R"([3,5,0,7,1])"), "invalid type: integer `7`, expected a string"},
      {with_member(R"({"cellId":3,"spell1Id":null,"spell2Id":{"x":[null]},"z":"\u0000"})"),
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    expect_outcome(session_raw_from_value(parsed(c.json)), c.error);
  }
}

TEST(SessionReader, SessionForms) {
  // localPlayerCellId is required, myTeam, theirTeam and actions must be sequences, and actions
  // holds sequences of actions that each need actorCellId. A bad value wins over an absent
  // required field. In ascending key order the first bad entry is the one reported: actions before
  // localPlayerCellId, and myTeam before theirTeam.
  const std::vector<Case> cases = {
      {R"({"localPlayerCellId":2})", nullptr},
      {"[2]", nullptr},
      {"{}", "missing field `localPlayerCellId`"},
      {"[]", "invalid length 0, expected struct SessionRaw with 4 elements"},
      {"null", "invalid type: null, expected struct SessionRaw"},
      {R"("x")", R"(invalid type: string "x", expected struct SessionRaw)"},
      {R"({"localPlayerCellId":2,"myTeam":null})", "invalid type: null, expected a sequence"},
      {R"({"localPlayerCellId":2,"theirTeam":{}})", "invalid type: map, expected a sequence"},
      {R"({"localPlayerCellId":2,"actions":[{"actorCellId":1}]})",
       "invalid type: map, expected a sequence"},
      {R"({"localPlayerCellId":2,"actions":[[{"actorCellId":1,"completed":"yes"}]]})",
       R"(invalid type: string "yes", expected a boolean)"},
      {R"({"localPlayerCellId":2,"actions":[[{"championId":1}]]})", "missing field `actorCellId`"},
      {R"({"localPlayerCellId":2,"actions":[[],[[1,5,true,"ban"]]]})", nullptr},
      // A bad value is reported before an absent required field.
      {R"({"myTeam":5})", "invalid type: integer `5`, expected a sequence"},
      // Entries are read in ascending key order, not in text order.
      {R"({"localPlayerCellId":"x","actions":5})",
       "invalid type: integer `5`, expected a sequence"},
      {R"({"theirTeam":5,"myTeam":null,"localPlayerCellId":1})",
       "invalid type: null, expected a sequence"},
      {R"([2,[],[],[],0])", "invalid length 5, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    expect_outcome(session_raw_from_value(parsed(c.json)), c.error);
  }
}

TEST(SessionReader, KeepsValuesAndOrder) {
  // Absent fields keep zero, empty or false defaults, array members fill fields by position, and
  // the unknown key x is ignored. In actions, [2,6] fills actorCellId and championId and leaves
  // completed false.
  const auto result = session_raw_from_value(parsed(
      R"({"localPlayerCellId":-4,"myTeam":[{"cellId":3},[1,2,3,"top"],{"cellId":2,"championId":9}],)"
      R"("actions":[[{"actorCellId":1,"championId":5,"completed":true,"type":"ban"}],[[2,6]]],"x":null})"));
  ASSERT_TRUE(result) << result.error();
  const SessionRaw& s = result.value();
  // Negative cell ids are kept, since the field is signed.
  EXPECT_EQ(s.localPlayerCellId, -4);
  ASSERT_EQ(s.myTeam.size(), 3u);
  EXPECT_EQ(s.myTeam[0].cellId, 3);
  EXPECT_EQ(s.myTeam[0].championId, 0u);
  EXPECT_EQ(s.myTeam[0].championPickIntent, 0u);
  EXPECT_EQ(s.myTeam[0].assignedPosition, "");
  EXPECT_EQ(s.myTeam[1].championPickIntent, 3u);
  EXPECT_EQ(s.myTeam[1].assignedPosition, "top");
  EXPECT_EQ(s.myTeam[2].championId, 9u);
  EXPECT_TRUE(s.theirTeam.empty());
  ASSERT_EQ(s.actions.size(), 2u);
  EXPECT_EQ(s.actions[0][0].type, "ban");
  EXPECT_TRUE(s.actions[0][0].completed);
  EXPECT_EQ(s.actions[1][0].actorCellId, 2);
  EXPECT_EQ(s.actions[1][0].championId, 6u);
  EXPECT_FALSE(s.actions[1][0].completed);
}

// gameName holds a non-ASCII letter, so the final check also shows UTF-8 passes through unchanged.
const std::string kSummonerBody =
    R"({"puuid":"p","gameName":"Zoé","tagLine":"t","summonerLevel":30,"profileIconId":29})";

TEST(SummonerReader, FromParsedValue) {
  // The parsed object already holds one gameName, so the repeated key passes here. The array form
  // needs all five fields in order: four is too short and six is too long.
  const std::vector<Case> cases = {
      {kSummonerBody, nullptr},
      {R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":0,"profileIconId":0})",
       nullptr},
      {R"({"puuid":"p","gameName":"g","summonerLevel":1,"profileIconId":2})",
       "missing field `tagLine`"},
      {R"(["p","g","t",30,29])", nullptr},
      {R"(["p","g","t",30])", "invalid length 4, expected struct Summoner with 5 elements"},
      {R"(["p","g","t",30,29,1])", "invalid length 6, expected fewer elements in array"},
      {R"({"gameName":"a","gameName":"b","puuid":"p","tagLine":"t","summonerLevel":1,"profileIconId":2})",
       nullptr},
      {R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":-1,"profileIconId":2})",
       "invalid value: integer `-1`, expected u32"},
      {"true", "invalid type: boolean `true`, expected struct Summoner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    expect_outcome(summoner_from_value(parsed(c.json)), c.error);
  }
  // A key written twice has become one entry, the later one.
  const auto twice = summoner_from_value(parsed(
      R"({"puuid":"p","gameName":"a","tagLine":"t","summonerLevel":1,"profileIconId":2,"gameName":"b"})"));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice.value().gameName, "b");
}

TEST(SummonerReader, FromResponseBody) {
  // Reading straight from the body: JSON white space around the value is allowed, but form feed or
  // anything after the value counts as trailing characters. A repeated summoner field is a
  // duplicate error, while repeated unknown keys such as x and a are skipped. Fields are checked
  // in written order. A six-element array fails as trailing characters here, not as a length
  // error.
  const std::vector<Case> cases = {
      {kSummonerBody, nullptr},
      {kSummonerBody + "\n", nullptr},
      {" \t\r\n" + kSummonerBody + " \r\n\t", nullptr},
      {R"(["p","g","t",30,29])", nullptr},
      {R"({"x":1,"x":{"a":1,"a":2},"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":1,"profileIconId":2})",
       nullptr},
      {kSummonerBody + "x", "trailing characters"},
      {kSummonerBody + "{}", "trailing characters"},
      {kSummonerBody + "\f", "trailing characters"},
      {R"({"puuid":"p","gameName":"a","tagLine":"t","gameName":"b","summonerLevel":1,"profileIconId":2})",
       "duplicate field `gameName`"},
      {R"({"puuid":"p","gameName":"g","summonerLevel":1,"profileIconId":2})",
       "missing field `tagLine`"},
      // Text order: summonerLevel comes before puuid here.
      {R"({"summonerLevel":"x","puuid":5,"gameName":"g","tagLine":"t","profileIconId":2})",
       R"(invalid type: string "x", expected u32)"},
      {R"(["p","g","t",30])", "invalid length 4, expected struct Summoner with 5 elements"},
      {R"(["p","g","t",30,29,1])", "trailing characters"},
      {R"(["p","g",3,30,29,1])", "invalid type: integer `3`, expected a string"},
      {"null", "invalid type: null, expected struct Summoner"},
      {"7", "invalid type: integer `7`, expected struct Summoner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    expect_outcome(summoner_from_slice(c.json), c.error);
  }
  // Faults of the text itself fail too, whatever their message.
  for (
      const std::string& body : std::vector<std::string>{
          std::string(), std::string("  \n"),
          R"({"x":tru,"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":1,"profileIconId":2})",
          kSummonerBody + kSummonerBody, std::string("{\"puuid\":\"\xFF\"}"),
          R"({"puuid":"p",})"}) {
    SCOPED_TRACE(body);
    EXPECT_FALSE(summoner_from_slice(body));
  }
  const auto read = summoner_from_slice(kSummonerBody);
  ASSERT_TRUE(read);
  // Compares every field of the read summoner, in the array's field order.
  EXPECT_EQ(read.value(), (Summoner{"p", "Zoé", "t", 30, 29}));
}

// A request in the form the page sends, with `fields` spliced in after championId.
std::string request(const std::string& fields) {
  return R"({"championId":157,)" + fields + "}";
}
const std::string kRunes =
    R"("runes":{"primaryStyleId":8100,"subStyleId":8300,"perks":[8112,8139]})";
const std::string kSpells = R"("spells":[4,14])";
const std::string kBlocks = R"("itemBlocks":[{"title":"Départ","ids":[1055,2003,2003]}])";
const std::string kName = R"("championName":"Yasuo")";

// Builds a full request from the four field texts in a fixed order, leaving out the one equal to
// left_out; an empty left_out leaves out none.
std::string request_without(const std::string& left_out) {
  std::string fields;
  for (const auto& f : {kName, kRunes, kSpells, kBlocks}) {
    if (f == left_out) continue;
    if (!fields.empty()) fields += ",";
    fields += f;
  }
  return request(fields);
}

// Keeps the same order and puts `by` in place of the field equal to `replaced`; `by` may hold
// several fields, which the accepted shapes use to add unknown keys.
std::string request_with(const std::string& replaced, const std::string& by) {
  std::string fields;
  for (const auto& f : {kName, kRunes, kSpells, kBlocks}) {
    if (!fields.empty()) fields += ",";
    fields += f == replaced ? by : f;
  }
  return request(fields);
}

TEST(ImportRequestReader, Messages) {
  // spells is a fixed pair: fewer than two elements is a length error naming the array, more gives
  // the fewer-elements message, a map is a type error, and ["x",14,3] reports the string before
  // the length. A bad value beats an absent field. Keys are visited in ascending order, so
  // itemBlocks is reported before runes, and perks before primaryStyleId. The array form holds
  // championId, championName, runes, spells and itemBlocks.
  const std::vector<Case> cases = {
      {request_without(""), nullptr},
      {request_without(kRunes), "missing field `runes`"},
      {request_with(kBlocks, R"("itemBlocks":[{"title":"x"}])"), "missing field `ids`"},
      {"null", "invalid type: null, expected struct ImportRequest"},
      {request_with(kRunes, R"("runes":null)"), "invalid type: null, expected struct Runes"},
      {request_with(kBlocks, R"("itemBlocks":null)"), "invalid type: null, expected a sequence"},
      {request_with(kBlocks, R"("itemBlocks":[5])"),
       "invalid type: integer `5`, expected struct ItemBlock"},
      {request_with(kSpells, R"("spells":[4])"), "invalid length 1, expected an array of length 2"},
      {request_with(kSpells, R"("spells":[])"), "invalid length 0, expected an array of length 2"},
      {request_with(kSpells, R"("spells":[4,14,3])"),
       "invalid length 3, expected fewer elements in array"},
      {request_with(kSpells, R"("spells":{"0":4,"1":14})"),
       "invalid type: map, expected an array of length 2"},
      {request_with(kSpells, R"("spells":["x",14,3])"),
       R"(invalid type: string "x", expected u32)"},
      {R"({"championId":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"championId":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"championId":7.5})", "invalid type: floating point `7.5`, expected u32"},
      {request_with(kRunes, R"("runes":{"primaryStyleId":1,"subStyleId":2,"perks":[1,"a\"b"]})"),
       R"(invalid type: string "a\"b", expected u32)"},
      {request_with(kName, R"("championName":7)"), "invalid type: integer `7`, expected a string"},
      {R"([157,"Yasuo",[8100,8300,[]],[4,14]])",
       "invalid length 4, expected struct ImportRequest with 5 elements"},
      {R"([157,"Yasuo",[8100,8300,[]],[4,14],[],1])",
       "invalid length 6, expected fewer elements in array"},
      {R"("x")", R"(invalid type: string "x", expected struct ImportRequest)"},
      {request_with(kRunes, R"("runes":"x")"),
       R"(invalid type: string "x", expected struct Runes)"},
      {request_with(kRunes, R"("runes":[1,2])"),
       "invalid length 2, expected struct Runes with 3 elements"},
      {request_with(kRunes, R"("runes":{"primaryStyleId":"x","perks":["y"]})"),
       R"(invalid type: string "y", expected u32)"},
      {request_with(kRunes, R"("runes":{"primaryStyleId":1,"perks":5})"),
       "invalid type: integer `5`, expected a sequence"},
      {request_with(kBlocks, R"("itemBlocks":[["t"]])"),
       "invalid length 1, expected struct ItemBlock with 2 elements"},
      {request_with(kBlocks, R"("itemBlocks":{})"), "invalid type: map, expected a sequence"},
      {request_with(kBlocks, R"("itemBlocks":[{"title":"t","ids":[1,-2]}])"),
       "invalid value: integer `-2`, expected u32"},
      // The bad value comes before the absent field.
      {R"({"championId":"157","championName":"Yasuo"})",
       R"(invalid type: string "157", expected u32)"},
      {R"({"championId":157,"championName":"Yasuo"})", "missing field `runes`"},
      {R"({"championId":157,"championName":"Yasuo","runes":5,"spells":5,"itemBlocks":[]})",
       "invalid type: integer `5`, expected struct Runes"},
      // Keys are read in ascending order: itemBlocks before runes.
      {R"({"championId":1,"championName":"A","runes":null,"spells":[1,2],"itemBlocks":5})",
       "invalid type: integer `5`, expected a sequence"},
      {request_without(kBlocks), "missing field `itemBlocks`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    expect_outcome(import_request_from_value(parsed(c.json)), c.error);
  }
}

TEST(ImportRequestReader, AcceptedShapes) {
  // Perks 0 to 49, showing a list of 50 perks is accepted.
  std::string fifty = "[";
  for (int i = 0; i < 50; ++i) fifty += (i ? "," : "") + std::to_string(i);
  fifty += "]";
  // Empty lists, an empty title and name, a repeated spell and unknown keys must all read.
  const std::vector<std::string> accepted = {
      request_with(kBlocks, R"("itemBlocks":[])"),
      request_with(kBlocks, R"("itemBlocks":[{"title":"","ids":[]}])"),
      request_with(kRunes, R"("runes":{"primaryStyleId":1,"subStyleId":2,"perks":[]})"),
      request_with(kRunes, R"("runes":{"primaryStyleId":1,"subStyleId":2,"perks":)" + fifty + "}"),
      request_with(kSpells, R"("spells":[4,4])"),
      request_with(kName, R"("championName":"","extra":null,"more":{"a":[1,null]})"),
      request_with(kRunes, R"("runes":{"primaryStyleId":1,"subStyleId":2,"perks":[],"x":null})"),
  };
  for (const auto& text : accepted) {
    SCOPED_TRACE(text);
    expect_outcome(import_request_from_value(parsed(text)), nullptr);
  }

  // Array forms and any key order read like the object form.
  const auto object_form = import_request_from_value(parsed(
      R"({"itemBlocks":[{"ids":[1055,2003,2003],"title":"Départ","note":null}],"spells":[4,14],)"
      R"("runes":{"perks":[8112,8139],"subStyleId":8300,"primaryStyleId":8100},"championName":"Ahri","championId":103})"));
  const auto array_form = import_request_from_value(
      parsed(R"([103,"Ahri",[8100,8300,[8112,8139]],[4,14],[["Départ",[1055,2003,2003]]]])"));
  ASSERT_TRUE(object_form) << object_form.error();
  ASSERT_TRUE(array_form) << array_form.error();
  // Both forms are checked field by field against the same expected values.
  for (const auto* r : {&object_form.value(), &array_form.value()}) {
    EXPECT_EQ(r->championId, 103u);
    EXPECT_EQ(r->championName, "Ahri");
    EXPECT_EQ(r->runes.primaryStyleId, 8100u);
    EXPECT_EQ(r->runes.subStyleId, 8300u);
    EXPECT_EQ(r->runes.perks, (std::vector<std::uint32_t>{8112, 8139}));
    EXPECT_EQ(r->spells[0], 4u);
    EXPECT_EQ(r->spells[1], 14u);
    ASSERT_EQ(r->itemBlocks.size(), 1u);
    EXPECT_EQ(r->itemBlocks[0].title, "Départ");
    EXPECT_EQ(r->itemBlocks[0].ids, (std::vector<std::uint32_t>{1055, 2003, 2003}));
  }
}

}  // namespace
}  // namespace corvane
