// The League client's "lockfile" and the port rule shared with its command
// line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "lcu/credentials.hpp"

namespace corvane {

// A decimal unsigned 16-bit number: an optional single '+', then one or more
// ASCII digits (leading zeros allowed, 0 valid), at most 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

// The file's bytes: valid UTF-8, trimmed of white space at both ends, split at
// every ':' into at least five fields; the third is the port, the fourth
// (possibly empty) the token.
std::optional<LcuCredentials> parse_lockfile(std::string_view content);

// The file "lockfile" of `folder`, when it is a readable regular file with
// credentials in it.
std::optional<LcuCredentials> read_lockfile(const std::filesystem::path& folder);

}  // namespace corvane
