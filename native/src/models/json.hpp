// JSON values and their text form, with the number kinds the program relies on:
// non-negative integers (unsigned 64-bit), negative integers (signed 64-bit) and
// floating-point numbers. Objects keep their keys in ascending byte order.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

using Json = nlohmann::json;

// Parses exactly one JSON value; only space, tab, carriage return and line feed
// may surround it. "-0" and integers beyond 64 bits are floating-point. A key
// written twice keeps its later value. Nothing on any fault.
std::optional<Json> parse_json(std::string_view text);

// Compact text (no white space), keys in the value's order, non-ASCII unescaped.
std::string to_compact_json(const Json& value);

// A JSON string literal for `text` (quotes and escapes included).
std::string json_string(std::string_view text);

}  // namespace corvane
