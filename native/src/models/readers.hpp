// Reading records from JSON: object form or array form of the field values,
// required and defaulted fields, number ranges, and one message per failure.
#pragma once

#include <string_view>

#include "models/json.hpp"
#include "models/records.hpp"
#include "models/result.hpp"

namespace corvane {

// The body of the current-summoner answer, read in text order: a key written
// twice fails, and only white space may surround the value.
Result<Summoner> summoner_from_slice(std::string_view body);
Result<Summoner> summoner_from_value(const Json& value);
Result<SessionRaw> session_raw_from_value(const Json& value);
Result<ImportRequest> import_request_from_value(const Json& value);

}  // namespace corvane
