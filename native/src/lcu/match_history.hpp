// The player's recent games as the client lists them, turned into match ids
// ("{platformId}_{gameId}"), newest first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/json.hpp"

namespace corvane {

struct MatchEntry {
  std::int64_t gameCreation = 0;
  std::string id;

  bool operator==(const MatchEntry&) const = default;
};

// One element of the client's "games" list; nothing when it has no usable
// "platformId" (a string) or "gameId" (an integer in the signed 64-bit range).
std::optional<MatchEntry> parse_match_entry(const Json& game);

// Stable: greatest gameCreation first, ties keep their order.
void sort_match_entries(std::vector<MatchEntry>& entries);

std::vector<std::string> match_ids_from_entries(const std::vector<MatchEntry>& entries);

// The ids of value["games"]["games"], sorted; empty for any other shape.
std::vector<std::string> parse_match_ids(const Json& value);

}  // namespace corvane
