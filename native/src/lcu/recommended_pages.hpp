// The client's recommended rune pages for a champion and a position.
#pragma once

#include <cstdint>
#include <vector>

#include "models/json.hpp"
#include "models/records.hpp"

namespace corvane {

// The pages of an array answer, in the client's order, keeping only complete
// ones (9 perks, a primary style, 2 spells) and the first of equal perk lists.
std::vector<RecommendedPage> parse_recommended_pages(const Json& value);

// The ids of an array whose elements are ids or objects holding "id"; each
// non-negative integer keeps its low 32 bits, anything else is skipped.
std::vector<std::uint32_t> collect_ids(const Json& value);

}  // namespace corvane
