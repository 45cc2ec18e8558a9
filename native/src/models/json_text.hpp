// Pieces of the JSON layer shared inside the models module: the parser's
// text-order entry point, number texts and the found-value texts of messages.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/json.hpp"
#include "models/result.hpp"

namespace corvane::json_text {

// A top-level value whose object entries (if it is an object) stay in text order,
// every entry kept, repeated keys included.
struct OrderedTop {
  bool is_object = false;
  std::vector<std::pair<std::string, Json>> entries;  // when is_object
  Json value;                                         // otherwise
};

// Parses exactly one value like parse_json; a failure carries the parser's text.
Result<Json> parse(std::string_view text);
Result<OrderedTop> parse_ordered_top(std::string_view text);

// The shortest decimal that reads back as `value`: plain with at least one
// fractional digit from 1e-5 up to below 1e16, exponent form otherwise.
std::string format_double(double value);

// How a found value is named in a reading message ("integer `7`", "map", ...).
std::string describe(const Json& value);

}  // namespace corvane::json_text
