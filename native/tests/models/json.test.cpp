/*
 * Checks parse_json, to_compact_json, json_string, json_text::format_double and
 * json_text::describe against tables of texts and expected results. Parsing must choose a number's
 * kind from its value. An integer that fits 64 bits unsigned stays unsigned, a negative one that
 * fits 64 bits signed stays signed, and any other integer fails. A fraction, an exponent or minus
 * zero always gives a double. Faulty text, bad escapes or UTF-8, doubles that overflow, and
 * nesting far past 500 levels must fail without crashing. Writing sorts object keys by bytes,
 * keeps the later of repeated keys, replaces broken UTF-8 with U+FFFD, writes infinity as null and
 * gives doubles a short round-tripping text.
 */
#include "models/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/json_text.hpp"

namespace corvane {
namespace {

struct KindCase {
  std::string text;
  Json::value_t kind;
  const char* written;  // compact text of the parsed value
};

TEST(ParseJson, NumberKinds) {
  // 18446744073709551615 is the largest unsigned 64-bit value and stays an integer, while one more
  // with an exponent-free text is still read as a double, 1.8446744073709552e19. In the same way,
  // -9223372036854775808 fits the signed range and -9223372036854775809 becomes a double. 1e-400
  // underflows to 0.0 instead of failing.
  const std::vector<KindCase> cases = {
      {"0", Json::value_t::number_unsigned, "0"},
      {"7", Json::value_t::number_unsigned, "7"},
      {"18446744073709551615", Json::value_t::number_unsigned, "18446744073709551615"},
      {"18446744073709551616", Json::value_t::number_float, "1.8446744073709552e19"},
      {"-1", Json::value_t::number_integer, "-1"},
      {"-9223372036854775808", Json::value_t::number_integer, "-9223372036854775808"},
      {"-9223372036854775809", Json::value_t::number_float, "-9.223372036854776e18"},
      {"-0", Json::value_t::number_float, "-0.0"},
      {"7.0", Json::value_t::number_float, "7.0"},
      {"7e0", Json::value_t::number_float, "7.0"},
      {"1E2", Json::value_t::number_float, "100.0"},
      {"-2.5e-3", Json::value_t::number_float, "-0.0025"},
      {"1e-400", Json::value_t::number_float, "0.0"},
      // Very long texts: their magnitude, not their length, decides.
      {"0." + std::string(400, '0') + "1", Json::value_t::number_float, "0.0"},
      {"1" + std::string(400, '0') + "e-500", Json::value_t::number_float, "1e-100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = parse_json(c.text);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type(), c.kind);
    EXPECT_EQ(to_compact_json(*value), c.written);
  }
  // Minus zero compares equal to zero, so its sign is checked separately.
  EXPECT_TRUE(std::signbit(parse_json("-0")->get<double>()));
}

TEST(ParseJson, RejectsFaults) {
  // Every text must fail. 1 followed by 400 zeros is an integer too large for 64 bits and fails,
  // where the same digits after a point or with e-500 pass. 1e400 overflows a double and fails,
  // and so does 0.0001e400, which is 1e396, and 1 with 400 zeros then e-50, which is 1e350.
  const std::vector<std::string> cases = {
      "",
      "   ",
      "1 2",
      "{} x",
      "\f1",  // form feed is no JSON white space
      "1\v",  // nor vertical tab
      "\xC2\xA0"
      "1",
      "01",
      "-",
      "+1",
      "1.",
      ".5",
      "1e",
      "1e+",
      "0x10",
      "1e400",
      "-1e400",
      "1" + std::string(400, '0'),  // an integer beyond any number, not zero
      "-1" + std::string(400, '0'),
      "1" + std::string(400, '0') + ".5",
      "1" + std::string(400, '0') + "e-50",
      "0.0001e400",
      "NaN",
      "Infinity",
      "nul",
      "tru",
      "[1,]",
      "[1 2]",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{a:1}",
      "{\"a\":1",
      "[",
      "'x'",
      "\"unterminated",
      "\"tab\there\"",
      "\"bad \\x escape\"",
      "\"\\u12\"",
      "\"\\ud800\"",           // lone high surrogate
      "\"\\udc00\"",           // lone low surrogate
      "\"\\ud800\\u0041\"",    // high surrogate followed by no low one
      "\"\xFF\"",              // not UTF-8
      "\"\xC0\xAF\"",          // overlong
      "\"\xED\xA0\x80\"",      // encoded surrogate
      "\"\xF4\x90\x80\x80\"",  // beyond U+10FFFF
      "\"\xE2\x82\"",          // truncated sequence
      std::string("\"a\0b\"", 5),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_json(text));
  }
}

TEST(ParseJson, AcceptsValuesAndWhiteSpace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" \t\r\n{\"b\" : [ true , false , null ] , \"a\" : \"x\" } \n",
       R"({"a":"x","b":[true,false,null]})"},
      {R"({"k":1,"k":2})", R"({"k":2})"},
      {R"("\u00e9\ud83d\ude00\/\"")", "\"\xC3\xA9\xF0\x9F\x98\x80/\\\"\""},
      {R"("\u0000")", R"("\u0000")"},
      {"\"caf\xC3\xA9 \xE2\x82\xAC\"", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {"[]", "[]"},
      {"{}", "{}"},
      {R"({"B":1,"a":2,"\u00e9":3,"A":4})", "{\"A\":4,\"B\":1,\"a\":2,\"\xC3\xA9\":3}"},
  };
  for (const auto& [text, written] : cases) {
    SCOPED_TRACE(text);
    const auto value = parse_json(text);
    ASSERT_TRUE(value);
    EXPECT_EQ(to_compact_json(*value), written);
  }
}

TEST(ParseJson, DeepNestingIsRefusedWithoutCrashing) {
  // 500 levels must parse; 100000 levels of arrays or of objects must be refused without crashing.
  const std::string ok = std::string(500, '[') + std::string(500, ']');
  EXPECT_TRUE(parse_json(ok));
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(parse_json(deep));
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  objects += "1" + std::string(100000, '}');
  EXPECT_FALSE(parse_json(objects));
}

TEST(ParseJson, ReadsLargeFrames) {
  std::string text = "[";
  // 200000 objects of about 53 characters each make a text of over ten megabytes. The last cellId
  // and the decoded name check that nothing is dropped or misread.
  for (int i = 0; i < 200000; ++i) {
    if (i) text += ',';
    text += R"({"cellId":)" + std::to_string(i) + R"(,"name":"caf\u00e9 \"x\"","v":-1.5e3})";
  }
  text += "]";
  const auto value = parse_json(text);
  ASSERT_TRUE(value);
  ASSERT_EQ(value->size(), 200000u);
  EXPECT_EQ((*value)[199999]["cellId"].get<std::uint64_t>(), 199999u);
  EXPECT_EQ((*value)[0]["name"].get<std::string>(), "caf\xC3\xA9 \"x\"");
}

TEST(CompactJson, EscapesAndNumbers) {
  Json value = Json::object();
  value["s"] = std::string("q\" b\\ \b\t\n\f\r \x01\x1f\x7f /");
  value["u"] = Json::number_unsigned_t{42};
  value["i"] = Json::number_integer_t{-42};
  value["f"] = 1.5e-7;
  value["g"] = 1e16;
  value["h"] = 0.1;
  value["n"] = nullptr;
  EXPECT_EQ(to_compact_json(value), R"({"f":1.5e-7,"g":1e16,"h":0.1,"i":-42,"n":null,)"
                                    R"("s":"q\" b\\ \b\t\n\f\r \u0001\u001f)"
                                    "\x7f"
                                    R"( /","u":42})");
}

TEST(CompactJson, NeverThrowsOnBrokenText) {
  // Each invalid byte, including a lead byte cut off at the end, becomes one U+FFFD, written as
  // the bytes EF BF BD.
  EXPECT_EQ(json_string("a\xFF"
                        "b\xC3"),
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"");
  // The encoded surrogate's three bytes are each replaced, so three U+FFFD come out.
  EXPECT_EQ(to_compact_json(Json(std::string("\xED\xA0\x80"))),
            "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(to_compact_json(Json(std::numeric_limits<double>::infinity())), "null");
}

TEST(FloatText, ShortestRoundTrip) {
  // Whole numbers get .0 and small or large values switch to exponent form: 0.00001 stays plain
  // but 0.000009 becomes 9e-6, and 1e16 uses an exponent while 9999999999999998.0 does not.
  const std::vector<std::pair<double, const char*>> cases = {
      {7.5, "7.5"},
      {7.0, "7.0"},
      {0.001, "0.001"},
      {0.00001, "0.00001"},
      {0.000009, "9e-6"},
      {1.5e-7, "1.5e-7"},
      {1e16, "1e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.2345e20, "1.2345e20"},
      {-3.25, "-3.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456.789, "123456.789"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(json_text::format_double(value), text);
  }
}

TEST(FoundText, DescribesEachKind) {
  const std::vector<std::pair<Json, const char*>> cases = {
      {Json(nullptr), "null"},
      {Json(true), "boolean `true`"},
      {Json(false), "boolean `false`"},
      {Json(Json::number_unsigned_t{4294967296}), "integer `4294967296`"},
      {Json(Json::number_integer_t{-1}), "integer `-1`"},
      {Json(7.0), "floating point `7.0`"},
      {Json(1e16), "floating point `1e16`"},
      {Json::array(), "sequence"},
      {Json::object(), "map"},
      {Json("x"), R"(string "x")"},
      {Json(std::string("q\"b\\t\tr\rn\nz\0", 12)), R"(string "q\"b\\t\tr\rn\nz\0")"},
      {Json("\x01\x7f\xC2\x85 caf\xC3\xA9"), "string \"\\u{1}\\u{7f}\\u{85} caf\xC3\xA9\""},
      {Json("a\xC2\xA0"
            "e\xCC\x81\xE2\x80\x8B"),
       "string \"a\\u{a0}e\\u{301}\\u{200b}\""},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(json_text::describe(value), text);
  }
}

}  // namespace
}  // namespace corvane
