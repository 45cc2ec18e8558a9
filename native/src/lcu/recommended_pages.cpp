/*
 * Reads the client's recommended rune pages. Each object element yields a lowered position, the
 * two style ids, and the perk and spell id lists. A page is kept only when it is complete and no
 * earlier kept page has the same perks.
 */
#include "lcu/recommended_pages.hpp"

#include <optional>
#include <string>

#include "lcu/utf8.hpp"

namespace corvane {
namespace {

// A non-negative JSON integer, cut to its low 32 bits.
std::optional<std::uint32_t> low_u32(const Json& value) {
  // Values above 32 bits wrap, so 4294967297 gives 1; negatives and non-integers give nothing.
  if (value.is_number_unsigned()) return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(number));
  }
  return std::nullopt;
}

std::uint32_t member_u32(const Json& object, const char* key) {
  const auto found = object.find(key);
  // A missing key, a negative value or a non-integer value all read as 0.
  if (found == object.end()) return 0;
  return low_u32(*found).value_or(0);
}

}  // namespace

std::vector<std::uint32_t> collect_ids(const Json& value) {
  std::vector<std::uint32_t> ids;
  if (!value.is_array()) return ids;
  for (const auto& element : value) {
    const Json* candidate = &element;
    // An object counts through its "id" member and is skipped when it has none; bare integers are
    // taken as they are.
    if (element.is_object()) {
      const auto found = element.find("id");
      if (found == element.end()) continue;
      candidate = &*found;
    }
    if (auto id = low_u32(*candidate)) ids.push_back(*id);
  }
  return ids;
}

std::vector<RecommendedPage> parse_recommended_pages(const Json& value) {
  std::vector<RecommendedPage> pages;
  if (!value.is_array()) return pages;
  // A null value returned for missing keys. It is static so the returned reference outlives each
  // call of the lambda.
  static const Json kNone;
  for (const auto& element : value) {
    if (!element.is_object()) continue;  // no primary style: never complete
    const auto field = [&element](const char* key) -> const Json& {
      const auto found = element.find(key);
      return found == element.end() ? kNone : *found;
    };

    RecommendedPage page;
    const Json& position = field("position");
    if (position.is_string()) page.position = unicode_lower(position.get_ref<const std::string&>());
    page.primaryStyleId = member_u32(element, "primaryPerkStyleId");
    page.subStyleId = member_u32(element, "secondaryPerkStyleId");
    page.perks = collect_ids(field("perks"));
    page.spells = collect_ids(field("summonerSpellIds"));

    // The secondary style may be 0, but the other parts must match exactly, so a page with 8 perks
    // or 3 spells is dropped.
    if (page.perks.size() != 9 || page.primaryStyleId == 0 || page.spells.size() != 2) continue;
    bool repeated = false;
    for (const auto& taken : pages) repeated = repeated || taken.perks == page.perks;
    if (!repeated) pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace corvane
