/*
 * Turns parsed JSON into the program's records with table-driven readers. Each record type has a
 * Shape that lists its fields in declaration order, each with a JSON key, a required flag and a
 * reader that stores into the record. read_record accepts a record either as an object keyed by
 * name or as an array in field order. Readers return a Fault, empty on success, whose text names
 * what was found and what was expected, and the public functions turn it into a Result.
 * summoner_from_slice alone starts from raw text, so that a key written twice is refused instead
 * of merged.
 */
#include "models/readers.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/json_text.hpp"

namespace corvane {
namespace {

// Why a reading stopped; nothing when it went through.
using Fault = std::optional<std::string>;

// Produces messages such as: invalid type: string "x", expected u32, where json_text::describe
// names the found value.
Fault invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + json_text::describe(found) + ", expected " + std::string(expected);
}

Fault invalid_value(const Json& found, std::string_view expected) {
  return "invalid value: " + json_text::describe(found) + ", expected " + std::string(expected);
}

Fault invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

// Expected-text for an array longer than a record or pair takes, giving "invalid length 6,
// expected fewer elements in array".
constexpr std::string_view kSurplus = "fewer elements in array";

// An integer of the value, whichever integer kind holds it.
bool is_integer(const Json& v) {
  return v.is_number_unsigned() || v.is_number_integer();
}

// Only integers qualify: a float such as 1.0 is a type fault, while -1 or 4294967296 are value
// faults. The signed branch checks both bounds, so it holds for any signed value, not only
// negatives.
Fault read_u32(const Json& v, std::uint32_t& out) {
  if (!is_integer(v)) return invalid_type(v, "u32");
  if (v.is_number_unsigned()) {
    const auto n = v.get<Json::number_unsigned_t>();
    if (n > std::numeric_limits<std::uint32_t>::max()) return invalid_value(v, "u32");
    out = static_cast<std::uint32_t>(n);
    return {};
  }
  const auto n = v.get<Json::number_integer_t>();
  if (n < 0 || n > static_cast<Json::number_integer_t>(std::numeric_limits<std::uint32_t>::max())) {
    return invalid_value(v, "u32");
  }
  out = static_cast<std::uint32_t>(n);
  return {};
}

// Accepts the whole int64 range; an unsigned value above 9223372036854775807 is a value fault.
Fault read_i64(const Json& v, std::int64_t& out) {
  if (!is_integer(v)) return invalid_type(v, "i64");
  if (v.is_number_unsigned()) {
    const auto n = v.get<Json::number_unsigned_t>();
    if (n > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return invalid_value(v, "i64");
    }
    out = static_cast<std::int64_t>(n);
    return {};
  }
  out = v.get<Json::number_integer_t>();
  return {};
}

Fault read_text(const Json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get_ref<const Json::string_t&>();
  return {};
}

Fault read_flag(const Json& v, bool& out) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return {};
}

// Clears out, then reads each element into a fresh value-initialized T and appends it. The first
// element fault is returned as it is, and out keeps the elements read before it.
template <class T, class ReadElement>
Fault read_list(const Json& v, std::vector<T>& out, ReadElement read_element) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  const auto& items = v.get_ref<const Json::array_t&>();
  out.clear();
  out.reserve(items.size());
  for (const auto& item : items) {
    T element{};
    if (auto fault = read_element(item, element)) return fault;
    out.push_back(std::move(element));
  }
  return {};
}

Fault read_ids(const Json& v, std::vector<std::uint32_t>& out) {
  return read_list(v, out, read_u32);
}

// A record's fields in declaration order: the JSON key, whether it must be
// given, and how its value is read into the record.
template <class R>
struct Field {
  std::string_view name;
  bool required;
  // A plain function pointer, so the captureless lambdas in the Shape tables convert to it; each
  // one stores a single member of R.
  Fault (*read)(const Json&, R&);
};

template <class R, std::size_t N>
struct Shape {
  std::string_view name;  // "struct TeamMemberRaw"
  std::array<Field<R>, N> fields;

  // Used for short arrays, e.g. "struct Summoner with 5 elements".
  std::string length_text() const {
    return std::string(name) + " with " + std::to_string(N) + " elements";
  }
};

// Object form: entries in the order given, unknown keys skipped unexamined, a
// field met twice refused, then the absent fields in declaration order.
template <class R, std::size_t N, class Entries>
Fault read_entries(const Shape<R, N>& shape, const Entries& entries, R& out) {
  // Takes any range of key/value pairs: a Json object's map, where repeated keys are already
  // merged, or OrderedTop entries, where they are still present. Fields are stored as their
  // entries come, so out may be partly filled when a fault returns.
  std::array<bool, N> seen{};
  for (const auto& [key, value] : entries) {
    for (std::size_t i = 0; i < N; ++i) {
      if (shape.fields[i].name != key) continue;
      // Example: {"puuid":"a","puuid":"b"} through summoner_from_slice fails here after "a" was
      // already stored.
      if (seen[i]) return "duplicate field `" + std::string(shape.fields[i].name) + "`";
      if (auto fault = shape.fields[i].read(value, out)) return fault;
      seen[i] = true;
      break;
    }
  }
  // Missing fields are judged only after all entries, and the first missing one in declaration
  // order is named, e.g. "missing field `gameName`".
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i] && shape.fields[i].required) {
      return "missing field `" + std::string(shape.fields[i].name) + "`";
    }
  }
  return {};
}

// Array form: the field values in declaration order; missing trailing defaulted
// fields keep their defaults; a surplus is judged after the fields were read.
template <class R, std::size_t N>
Fault read_elements(const Shape<R, N>& shape, const Json::array_t& items, R& out,
                    std::string_view surplus_fault) {
  // Items are matched to fields by position. At the first field with no item, a required field
  // fails with the length message, while an optional one ends reading with success and leaves it
  // and all later fields unchanged. Example: a 3-element Summoner array gives "invalid length 3,
  // expected struct Summoner with 5 elements".
  for (std::size_t i = 0; i < N; ++i) {
    if (i >= items.size()) {
      if (shape.fields[i].required) return invalid_length(items.size(), shape.length_text());
      return {};
    }
    if (auto fault = shape.fields[i].read(items[i], out)) return fault;
  }
  // Surplus is judged only after all N fields read cleanly, so a field fault is reported before a
  // length fault; an empty surplus_fault selects the kSurplus length message.
  if (items.size() > N) {
    if (surplus_fault.empty()) return invalid_length(items.size(), kSurplus);
    return std::string(surplus_fault);
  }
  return {};
}

template <class R, std::size_t N>
Fault read_record(const Shape<R, N>& shape, const Json& v, R& out) {
  // Objects and arrays are the only forms accepted; anything else fails naming the record, e.g.
  // "invalid type: integer `7`, expected struct Summoner".
  if (v.is_object()) return read_entries(shape, v.get_ref<const Json::object_t&>(), out);
  if (v.is_array()) return read_elements(shape, v.get_ref<const Json::array_t&>(), out, {});
  return invalid_type(v, shape.name);
}

template <class R, std::size_t N>
Result<R> read_whole(const Shape<R, N>& shape, const Json& v) {
  // Value-initialized so optional fields that are never read stay zero or empty.
  R record{};
  if (auto fault = read_record(shape, v, record)) return Result<R>::fail(std::move(*fault));
  return Result<R>::ok(std::move(record));
}

// --- Records read from the client ---

const Shape<Summoner, 5> kSummoner{
    "struct Summoner",
    {{
        {"puuid", true, [](const Json& v, Summoner& r) { return read_text(v, r.puuid); }},
        {"gameName", true, [](const Json& v, Summoner& r) { return read_text(v, r.gameName); }},
        {"tagLine", true, [](const Json& v, Summoner& r) { return read_text(v, r.tagLine); }},
        {"summonerLevel", true,
         [](const Json& v, Summoner& r) { return read_u32(v, r.summonerLevel); }},
        {"profileIconId", true,
         [](const Json& v, Summoner& r) { return read_u32(v, r.profileIconId); }},
    }}};

// Only cellId is required, so the array form [5] is complete and the other fields keep their
// defaults.
const Shape<TeamMemberRaw, 4> kTeamMember{
    "struct TeamMemberRaw",
    {{
        {"cellId", true, [](const Json& v, TeamMemberRaw& r) { return read_i64(v, r.cellId); }},
        {"championId", false,
         [](const Json& v, TeamMemberRaw& r) { return read_u32(v, r.championId); }},
        {"championPickIntent", false,
         [](const Json& v, TeamMemberRaw& r) { return read_u32(v, r.championPickIntent); }},
        {"assignedPosition", false,
         [](const Json& v, TeamMemberRaw& r) { return read_text(v, r.assignedPosition); }},
    }}};

// Only actorCellId is required; completed stays false and type empty when they are absent.
const Shape<ActionRaw, 4> kAction{
    "struct ActionRaw",
    {{
        {"actorCellId", true,
         [](const Json& v, ActionRaw& r) { return read_i64(v, r.actorCellId); }},
        {"championId", false,
         [](const Json& v, ActionRaw& r) { return read_u32(v, r.championId); }},
        {"completed", false, [](const Json& v, ActionRaw& r) { return read_flag(v, r.completed); }},
        {"type", false, [](const Json& v, ActionRaw& r) { return read_text(v, r.type); }},
    }}};

Fault read_team_member(const Json& v, TeamMemberRaw& out) {
  return read_record(kTeamMember, v, out);
}
Fault read_action(const Json& v, ActionRaw& out) {
  return read_record(kAction, v, out);
}
// Named functions so read_list can take them by pointer like read_u32; actions come as a list of
// lists, and each inner list is read here.
Fault read_action_group(const Json& v, std::vector<ActionRaw>& out) {
  return read_list(v, out, read_action);
}

// Only localPlayerCellId is required; absent teams or actions leave empty vectors.
const Shape<SessionRaw, 4> kSession{
    "struct SessionRaw",
    {{
        {"localPlayerCellId", true,
         [](const Json& v, SessionRaw& r) { return read_i64(v, r.localPlayerCellId); }},
        {"myTeam", false,
         [](const Json& v, SessionRaw& r) { return read_list(v, r.myTeam, read_team_member); }},
        {"theirTeam", false,
         [](const Json& v, SessionRaw& r) { return read_list(v, r.theirTeam, read_team_member); }},
        {"actions", false,
         [](const Json& v, SessionRaw& r) { return read_list(v, r.actions, read_action_group); }},
    }}};

// --- The import request sent by the page ---

const Shape<Runes, 3> kRunes{
    "struct Runes",
    {{
        {"primaryStyleId", true,
         [](const Json& v, Runes& r) { return read_u32(v, r.primaryStyleId); }},
        {"subStyleId", true, [](const Json& v, Runes& r) { return read_u32(v, r.subStyleId); }},
        {"perks", true, [](const Json& v, Runes& r) { return read_ids(v, r.perks); }},
    }}};

const Shape<ItemBlock, 2> kItemBlock{
    "struct ItemBlock",
    {{
        {"title", true, [](const Json& v, ItemBlock& r) { return read_text(v, r.title); }},
        {"ids", true, [](const Json& v, ItemBlock& r) { return read_ids(v, r.ids); }},
    }}};

Fault read_item_block(const Json& v, ItemBlock& out) {
  return read_record(kItemBlock, v, out);
}

// Exactly two ids, read one after the other before the length is judged.
Fault read_spells(const Json& v, ImportRequest& r) {
  // Follows read_elements for a fixed pair: [4] fails with "invalid length 1, expected an array of
  // length 2", while [4, 14, 7] stores both ids and then fails on the surplus.
  constexpr std::string_view kExpected = "an array of length 2";
  if (!v.is_array()) return invalid_type(v, kExpected);
  const auto& items = v.get_ref<const Json::array_t&>();
  for (std::size_t i = 0; i < 2; ++i) {
    if (i >= items.size()) return invalid_length(items.size(), kExpected);
    if (auto fault = read_u32(items[i], r.spells[i])) return fault;
  }
  if (items.size() > 2) return invalid_length(items.size(), kSurplus);
  return {};
}

// Every field is required; runes is read as a nested record and itemBlocks as a list of ItemBlock
// records, and each of these may come as an object or an array.
const Shape<ImportRequest, 5> kImportRequest{
    "struct ImportRequest",
    {{
        {"championId", true,
         [](const Json& v, ImportRequest& r) { return read_u32(v, r.championId); }},
        {"championName", true,
         [](const Json& v, ImportRequest& r) { return read_text(v, r.championName); }},
        {"runes", true,
         [](const Json& v, ImportRequest& r) { return read_record(kRunes, v, r.runes); }},
        {"spells", true, read_spells},
        {"itemBlocks", true,
         [](const Json& v, ImportRequest& r) {
           return read_list(v, r.itemBlocks, read_item_block);
         }},
    }}};

}  // namespace

// Parses the body with a top-level object's entries kept in text order, so a repeated key reaches
// read_entries and is refused instead of the later value winning.
Result<Summoner> summoner_from_slice(std::string_view body) {
  auto parsed = json_text::parse_ordered_top(body);
  // A parse failure passes the parser's message through unchanged.
  if (!parsed) return Result<Summoner>::fail(parsed.error());
  const auto& top = parsed.value();
  Summoner summoner{};
  Fault fault;
  if (top.is_object) {
    fault = read_entries(kSummoner, top.entries, summoner);
  } else if (top.value.is_array()) {
    // In the text, whatever follows the fifth element is not the end of the array.
    fault = read_elements(kSummoner, top.value.get_ref<const Json::array_t&>(), summoner,
                          "trailing characters");
  } else {
    // Example: a body of "x" fails with: invalid type: string "x", expected struct Summoner.
    fault = invalid_type(top.value, kSummoner.name);
  }
  if (fault) return Result<Summoner>::fail(std::move(*fault));
  return Result<Summoner>::ok(std::move(summoner));
}

// Reads from a value that is already parsed, where repeated keys were merged, so a duplicate-field
// fault cannot occur on this path.
Result<Summoner> summoner_from_value(const Json& value) {
  return read_whole(kSummoner, value);
}

Result<SessionRaw> session_raw_from_value(const Json& value) {
  return read_whole(kSession, value);
}

// The first fault found in the request, nested records and lists included, becomes the Result's
// failure.
Result<ImportRequest> import_request_from_value(const Json& value) {
  return read_whole(kImportRequest, value);
}

}  // namespace corvane
