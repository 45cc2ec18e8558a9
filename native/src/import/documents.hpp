// The documents that an import writes into the client, and the rules that
// decide them. Pure: no requests here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/json.hpp"
#include "models/records.hpp"
#include "models/result.hpp"

namespace corvane {

inline constexpr std::string_view kProductName = "Corvane";

// The error of the item step when the client's item-set document is not an
// object holding a list of sets (or none yet), as when its body could not be
// read whole: nothing is written over a document we do not understand.
inline constexpr std::string_view kUnreadableItemSets = "ensemble d'objets illisible";

// "Corvane {championName}", the title of every page and set we write.
std::string import_title(const ImportRequest& request);

// A string whose first bytes are the product name, case-sensitive.
bool has_product_name(const Json& value);

// A non-negative JSON integer.
std::optional<std::uint64_t> non_negative_integer(const Json& value);

// Equality of JSON values of the same kind only: an integer never equals a
// floating-point number, whatever their values.
bool same_json(const Json& a, const Json& b);

Json rune_page_body(const ImportRequest& request);

// The player's page as it was read, to be posted again: its "name", styles and
// perks, made current. Members it lacks stay absent.
Json restored_rune_page(const Json& page);

// The local player's current spells (spell1Id, spell2Id) in a champion-select
// session; (0, 0) when they cannot be found.
std::array<std::uint32_t, 2> current_spells(const Json& session);

// The pair to send for the requested pair, keeping Flash (id 4) on the key
// where the player already has it.
std::array<std::uint32_t, 2> apply_flash_rule(std::array<std::uint32_t, 2> requested,
                                              std::array<std::uint32_t, 2> current);

Json spell_selection_body(std::array<std::uint32_t, 2> spells);

// Each distinct id with how often it occurs, in first-seen order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> tally_ids(
    const std::vector<std::uint32_t>& ids);
Json item_entries(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& tally);
Json item_set_block(const ItemBlock& block);

// Replaces our earlier set for this champion with a new one titled for the
// request; a missing or null "itemSets" starts as an empty list. Fails, leaving
// the document untouched, unless it is an object whose "itemSets" is a list,
// null or missing.
Outcome merge_item_set(Json& document, const ImportRequest& request, std::string_view uid);

// A random version-4 UUID, hyphenated lower-case; nothing when the system's
// random source fails.
std::optional<std::string> new_uuid_v4();

}  // namespace corvane
