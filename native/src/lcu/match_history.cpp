/*
 * Turns the client's game list into match ids. Each element is parsed into a creation time and a
 * "platform_gameId" id, and invalid elements are dropped. The entries are then stably sorted
 * newest first, and the ids are copied out in that order.
 */
#include "lcu/match_history.hpp"

#include <algorithm>
#include <limits>

namespace corvane {
namespace {

// A JSON integer that fits in a signed 64-bit number.
std::optional<std::int64_t> as_i64(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Unsigned values above the signed maximum are refused rather than wrapped.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// Gives nothing for a non-object or a missing key, so callers need only one null check.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

}  // namespace

std::optional<MatchEntry> parse_match_entry(const Json& game) {
  const Json* platform = member(game, "platformId");
  if (platform == nullptr || !platform->is_string()) return std::nullopt;
  const Json* game_id = member(game, "gameId");
  if (game_id == nullptr) return std::nullopt;
  const auto id = as_i64(*game_id);
  if (!id) return std::nullopt;

  MatchEntry entry;
  if (const Json* creation = member(game, "gameCreation")) {
    // A missing or non-integer creation time counts as 0, which sorts such games after any
    // positive time.
    entry.gameCreation = as_i64(*creation).value_or(0);
  }
  // For example, platform "P1" and game id 42 give "P1_42".
  entry.id = platform->get_ref<const std::string&>() + "_" + std::to_string(*id);
  return entry;
}

void sort_match_entries(std::vector<MatchEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const MatchEntry& a, const MatchEntry& b) {
    // Greater-than puts the largest time first; stable_sort keeps the list order among equal
    // times.
    return a.gameCreation > b.gameCreation;
  });
}

std::vector<std::string> match_ids_from_entries(const std::vector<MatchEntry>& entries) {
  std::vector<std::string> ids;
  ids.reserve(entries.size());
  for (const auto& entry : entries) ids.push_back(entry.id);
  return ids;
}

std::vector<std::string> parse_match_ids(const Json& value) {
  const Json* outer = member(value, "games");
  if (outer == nullptr) return {};
  const Json* games = member(*outer, "games");
  if (games == nullptr || !games->is_array()) return {};

  std::vector<MatchEntry> entries;
  for (const auto& game : *games) {
    if (auto entry = parse_match_entry(game)) entries.push_back(std::move(*entry));
  }
  sort_match_entries(entries);
  return match_ids_from_entries(entries);
}

}  // namespace corvane
