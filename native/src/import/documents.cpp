/*
 * Builds the JSON bodies that an import sends: a rune page, a spell selection and an item-set
 * document. It also compares JSON values and restores a page as it was read. merge_item_set drops
 * earlier product-titled sets for the champion and appends a fresh one built from the request's
 * item blocks, whose ids are tallied into counts. Every function here only computes values.
 */
#include "import/documents.hpp"

#include <openssl/rand.h>

#include <cstdio>

namespace corvane {
namespace {

// Other stands for any value that none of the tests in kind_of accepts.
enum class Kind { Null, Boolean, Integer, Float, String, Array, Object, Other };

Kind kind_of(const Json& value) {
  if (value.is_null()) return Kind::Null;
  if (value.is_boolean()) return Kind::Boolean;
  if (value.is_number_integer()) return Kind::Integer;  // signed and unsigned
  if (value.is_number_float()) return Kind::Float;
  if (value.is_string()) return Kind::String;
  if (value.is_array()) return Kind::Array;
  if (value.is_object()) return Kind::Object;
  return Kind::Other;
}

// The same number may be held as signed or unsigned. For example, 5 held as unsigned equals 5 held
// as signed, but -1 never equals the unsigned 18446744073709551615.
bool same_integer(const Json& a, const Json& b) {
  const bool a_unsigned = a.is_number_unsigned();
  const bool b_unsigned = b.is_number_unsigned();
  if (a_unsigned && b_unsigned) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  if (!a_unsigned && !b_unsigned) return a.get<std::int64_t>() == b.get<std::int64_t>();
  // One is held as unsigned, the other as signed: equal only when the signed
  // one is non-negative and the values match.
  const Json& held_unsigned = a_unsigned ? a : b;
  const Json& held_signed = a_unsigned ? b : a;
  const auto signed_value = held_signed.get<std::int64_t>();
  return signed_value >= 0 &&
         static_cast<std::uint64_t>(signed_value) == held_unsigned.get<std::uint64_t>();
}

// Returns a reference to a static null, so callers can chain lookups through missing members or
// non-objects without checking each step.
const Json& member_or_null(const Json& object, const char* key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

// A missing, negative or non-integer id gives 0, the same value current_spells uses when nothing
// is found.
std::uint32_t spell_or_zero(const Json& value) {
  const auto id = non_negative_integer(value);
  return id ? static_cast<std::uint32_t>(*id) : 0;
}

// A set is replaced only when its title starts with the product name and its champions list the
// requested id; all other sets are kept by the merge.
bool is_our_set_for(const Json& set, std::uint32_t champion_id) {
  if (!has_product_name(member_or_null(set, "title"))) return false;
  const Json& champions = member_or_null(set, "associatedChampions");
  if (!champions.is_array()) return false;
  for (const auto& champion : champions) {
    // A non-integer entry gives nullopt, which never equals the wrapped champion id.
    if (non_negative_integer(champion) == std::optional<std::uint64_t>(champion_id)) return true;
  }
  return false;
}

Json new_item_set(const ImportRequest& request, std::string_view uid) {
  Json blocks = Json::array();
  for (const auto& block : request.itemBlocks) blocks.push_back(item_set_block(block));
  Json set = Json::object();
  set["uid"] = std::string(uid);
  set["title"] = import_title(request);
  set["type"] = "custom";
  set["map"] = "any";
  set["mode"] = "any";
  set["priority"] = false;
  set["sortrank"] = 0u;
  set["startedFrom"] = "blank";
  set["associatedChampions"] = Json::array({request.championId});
  set["associatedMaps"] = Json::array({11u});
  set["preferredItemSlots"] = Json::array();
  set["blocks"] = std::move(blocks);
  return set;
}

}  // namespace

std::string import_title(const ImportRequest& request) {
  return std::string(kProductName) + " " + request.championName;
}

bool has_product_name(const Json& value) {
  if (!value.is_string()) return false;
  // "Corvane Ahri" matches, but "corvane Ahri" does not.
  return value.get_ref<const std::string&>().starts_with(kProductName);
}

std::optional<std::uint64_t> non_negative_integer(const Json& value) {
  // Unsigned is tested first because is_number_integer also holds for unsigned values.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint64_t>(number);
  }
  return std::nullopt;
}

bool same_json(const Json& a, const Json& b) {
  const Kind kind = kind_of(a);
  // Kinds must match first, so 1 and 1.0 are unequal.
  if (kind != kind_of(b)) return false;
  switch (kind) {
    case Kind::Null:
      return true;
    case Kind::Boolean:
      return a.get<bool>() == b.get<bool>();
    case Kind::Integer:
      return same_integer(a, b);
    case Kind::Float:
      return a.get<double>() == b.get<double>();
    case Kind::String:
      return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Kind::Array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_json(a[i], b[i])) return false;
      }
      return true;
    }
    case Kind::Object: {
      // With equal sizes, finding every key of a in b means both objects have the same keys; key
      // order does not matter.
      if (a.size() != b.size()) return false;
      for (auto entry = a.begin(); entry != a.end(); ++entry) {
        const auto other = b.find(entry.key());
        if (other == b.end() || !same_json(entry.value(), *other)) return false;
      }
      return true;
    }
    case Kind::Other:
      return false;
  }
  return false;
}

Json rune_page_body(const ImportRequest& request) {
  Json perks = Json::array();
  for (const auto perk : request.runes.perks) perks.push_back(perk);
  Json page = Json::object();
  page["name"] = import_title(request);
  page["primaryStyleId"] = request.runes.primaryStyleId;
  page["subStyleId"] = request.runes.subStyleId;
  page["selectedPerkIds"] = std::move(perks);
  page["current"] = true;
  return page;
}

Json restored_rune_page(const Json& page) {
  Json restored = Json::object();
  for (const char* key : {"name", "primaryStyleId", "subStyleId", "selectedPerkIds"}) {
    const Json& value = member_or_null(page, key);
    // A member that is null and a member that is missing are both left out.
    if (!value.is_null()) restored[key] = value;
  }
  restored["current"] = true;
  return restored;
}

std::array<std::uint32_t, 2> current_spells(const Json& session) {
  const Json& team = member_or_null(session, "myTeam");
  if (!team.is_array()) return {0, 0};
  const Json& local_cell = member_or_null(session, "localPlayerCellId");
  for (const auto& member : team) {
    // For example, cellId 3 matches localPlayerCellId 3 but not 3.0. When localPlayerCellId is
    // missing, it matches the first member whose cellId is null or missing.
    if (same_json(member_or_null(member, "cellId"), local_cell)) {
      return {spell_or_zero(member_or_null(member, "spell1Id")),
              spell_or_zero(member_or_null(member, "spell2Id"))};
    }
  }
  return {0, 0};
}

std::array<std::uint32_t, 2> apply_flash_rule(std::array<std::uint32_t, 2> requested,
                                              std::array<std::uint32_t, 2> current) {
  constexpr std::uint32_t kFlash = 4;
  const auto [s1, s2] = requested;
  const auto [c1, c2] = current;
  // For example, requested (14, 4) with current (4, 12) gives (4, 14), and requested (4, 14) with
  // current (12, 4) gives (14, 4). In both, Flash stays on the key that already holds it.
  const bool flash_second_held_first = s1 != kFlash && s2 == kFlash && c1 == kFlash;
  const bool flash_first_held_second = s1 == kFlash && c1 != kFlash && c2 == kFlash;
  if (flash_second_held_first || flash_first_held_second) return {s2, s1};
  return requested;
}

Json spell_selection_body(std::array<std::uint32_t, 2> spells) {
  Json body = Json::object();
  body["spell1Id"] = spells[0];
  body["spell2Id"] = spells[1];
  return body;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> tally_ids(
    const std::vector<std::uint32_t>& ids) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tally;
  for (const auto id : ids) {
    bool counted = false;
    // Linear search keeps first-seen order: ids {1, 2, 1} give (1, 2), (2, 1).
    for (auto& [known, count] : tally) {
      if (known == id) {
        ++count;
        counted = true;
        break;
      }
    }
    if (!counted) tally.emplace_back(id, 1);
  }
  return tally;
}

Json item_entries(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& tally) {
  Json entries = Json::array();
  for (const auto& [id, count] : tally) {
    Json entry = Json::object();
    // The id is written as a string and the count as a number.
    entry["id"] = std::to_string(id);
    entry["count"] = count;
    entries.push_back(std::move(entry));
  }
  return entries;
}

Json item_set_block(const ItemBlock& block) {
  Json result = Json::object();
  result["type"] = block.title;
  result["items"] = item_entries(tally_ids(block.ids));
  result["hideIfSummonerSpell"] = "";
  result["showIfSummonerSpell"] = "";
  return result;
}

Outcome merge_item_set(Json& document, const ImportRequest& request, std::string_view uid) {
  if (!document.is_object()) return Outcome::fail(std::string(kUnreadableItemSets));
  const auto found = document.find("itemSets");
  // A null or missing list starts empty; any other non-array value fails before the document is
  // touched.
  const bool none_yet = found == document.end() || found->is_null();
  if (!none_yet && !found->is_array()) return Outcome::fail(std::string(kUnreadableItemSets));

  Json kept = Json::array();
  if (!none_yet) {
    // Moving sets out is harmless because nothing can fail once the loop begins and itemSets is
    // overwritten below.
    for (auto& set : *found) {
      if (!is_our_set_for(set, request.championId)) kept.push_back(std::move(set));
    }
  }
  kept.push_back(new_item_set(request, uid));
  document["itemSets"] = std::move(kept);
  return Outcome::ok(Done{});
}

std::optional<std::string> new_uuid_v4() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
  // Sets the version nibble to 4 and the top two bits of byte 8 to 10.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string text;
  text.reserve(36);
  char digits[3];
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

}  // namespace corvane
