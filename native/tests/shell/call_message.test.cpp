#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "call_message.hpp"

namespace {

using shell::detail::decode_base64;
using shell::detail::kMaxCallDepth;
using shell::detail::nesting_within;
using shell::detail::read_call;
using namespace std::string_literals;

std::string nested(std::size_t depth, const std::string& inner = "0") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string call_with_args(const std::string& args) {
  return R"({"command":"echo","args":)" + args + "}";
}

TEST(CallMessage, ReadsTheCommandAndItsArguments) {
  struct Case {
    std::string message;
    std::optional<shell::Payload> payload;  // none: unreadable
    std::size_t units_lost = 0;             // of the page's text, on the way
  };
  using Json = nlohmann::json;
  using Bytes = std::vector<std::uint8_t>;
  // The call's own object is one of the levels.
  const std::size_t args_depth = kMaxCallDepth - 1;
  const std::vector<Case> cases = {
      {call_with_args(R"({"a":[1,"é"]})"), Json{{"a", {1, "é"}}}},
      {R"({"command":"echo"})", Json::object()},
      {R"( {"command":"echo","args":null} )", Json()},
      {R"({"command":"echo","bytes":"AAc=","args":{"a":1}})", Bytes{0, 7}},
      {R"({"command":"echo","bytes":""})", Bytes{}},
      {call_with_args(nested(args_depth)), Json::parse(nested(args_depth))},
      {call_with_args(nested(args_depth + 1)), std::nullopt},
      {call_with_args(nested(200000)), std::nullopt},
      // Brackets inside strings are text, and do not count.
      {call_with_args(R"(")" + std::string(1000, '[') + R"(\"")"),
       Json(std::string(1000, '[') + "\"")},
      // Read whole: what follows a NUL byte is part of the message.
      {call_with_args("{}") + "\0{\"ignored\":"s, std::nullopt},
      {"{\"command\":\"ec\0ho\"}"s, std::nullopt},
      {call_with_args("{}") + "\0"s, std::nullopt},
      // Read whole: the page's text was longer than what arrived (the
      // engine's conversion stops at a lone surrogate).
      {call_with_args("{}"), std::nullopt, 1},
      // Not UTF-8: a lone continuation byte, an encoded surrogate, an
      // overlong slash.
      {call_with_args("\"\x80\""), std::nullopt},
      {call_with_args("\"\xED\xA0\x80\""), std::nullopt},
      {call_with_args("\"\xC0\xAF\""), std::nullopt},
      {"", std::nullopt},
      {"not json", std::nullopt},
      {call_with_args("{}") + " {}", std::nullopt},
      {R"(["echo"])", std::nullopt},
      {R"({"args":{}})", std::nullopt},
      {R"({"command":1})", std::nullopt},
      {R"({"command":"echo","bytes":5})", std::nullopt},
      {R"({"command":"echo","bytes":"!!!not base64***"})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto call = read_call(c.message, shell::detail::utf16_units(c.message) + c.units_lost);
    ASSERT_EQ(call.has_value(), c.payload.has_value()) << c.message.substr(0, 80);
    if (!call) continue;
    EXPECT_EQ(call->command, "echo");
    EXPECT_EQ(call->payload, *c.payload) << c.message.substr(0, 80);
  }
}

TEST(CallMessage, CountsUtf16Units) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {{"", 0},  {"a", 1}, {"é", 1},
                                                                  {"€", 1}, {"😀", 2}, {"a😀é", 4}};
  for (const auto& [text, units] : cases)
    EXPECT_EQ(shell::detail::utf16_units(text), units) << text;
}

TEST(CallMessage, NestingCountsArraysAndObjectsOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool within;
  };
  const std::vector<Case> cases = {
      {"0", 0, true},
      {"[]", 0, false},
      {R"({"a":[{}]})", 3, true},
      {R"({"a":[{}]})", 2, false},
      {"[[],[],[]]", 2, true},
      {R"(["[[[", "\\", "\"[["])", 1, true},
      {nested(kMaxCallDepth), kMaxCallDepth, true},
      {nested(kMaxCallDepth + 1), kMaxCallDepth, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nesting_within(c.text, c.limit), c.within) << c.text.substr(0, 80) << " " << c.limit;
  }
}

TEST(CallMessage, Base64IsStrict) {
  using Bytes = std::vector<std::uint8_t>;
  const std::vector<std::pair<std::string, std::optional<Bytes>>> cases = {
      {"", Bytes{}},
      {"AA==", Bytes{0}},
      {"AAc=", Bytes{0, 7}},
      {"/+8A", Bytes{0xff, 0xef, 0x00}},
      {"YWJjZA==", Bytes{'a', 'b', 'c', 'd'}},
      {"AAc", std::nullopt},       // no padding
      {"AA=", std::nullopt},       // short padding
      {"A===", std::nullopt},      // too much padding
      {"AA==AA==", std::nullopt},  // padding before the end
      {"A=A=", std::nullopt},      // padding inside a group
      {"AAc=\n", std::nullopt},    // white space
      {"AA c", std::nullopt},
      {"-_8A", std::nullopt},  // the URL alphabet
      {"AB==", std::nullopt},  // leftover bits set
      {"AAd=", std::nullopt},
      {"!!!not base64***", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(decode_base64(text), bytes) << text;
}

}  // namespace
