/*
 * Reads a command's named arguments from the page's payload. look_up sorts each key into one of
 * three cases: raw bytes, no such key (a JSON payload that is not an object also falls here), or
 * the found value. read_arg turns the first two cases into the shell's invalid-arguments text and
 * hands the value to a per-type reader, whose failure message is wrapped the same way.
 * u32_from_value reads championId, an inline reader handles position, and
 * import_request_from_value reads the import request.
 */
#include "lib/command_args.hpp"

#include <limits>
#include <variant>

#include "models/json_text.hpp"
#include "models/readers.hpp"

namespace corvane {
namespace {

// Tags for the two outcomes of look_up that carry no value.
struct Missing {};
struct RawBytes {};
using Lookup = std::variant<const Json*, Missing, RawBytes>;

// The value under `key`; a payload that is not an object has no keys.
Lookup look_up(const shell::Payload& payload, std::string_view key) {
  // A payload that does not hold a Json alternative is treated as raw bytes, whatever key is asked
  // for.
  const auto* json = std::get_if<Json>(&payload);
  if (json == nullptr) return RawBytes{};
  if (!json->is_object()) return Missing{};
  const auto found = json->find(key);
  if (found == json->end()) return Missing{};
  // The pointer refers into the payload and is valid only while that payload lives unchanged.
  return &*found;
}

// Reads the argument `key` with `reader`, or gives the rejection text.
template <class T, class Reader>
Result<T> read_arg(const shell::Payload& payload, std::string_view key, std::string_view command,
                   Reader reader) {
  const Lookup found = look_up(payload, key);
  if (std::holds_alternative<RawBytes>(found)) {
    return Result<T>::fail(shell::texts::invalid_args(key, command, shell::texts::raw_payload()));
  }
  if (std::holds_alternative<Missing>(found)) {
    return Result<T>::fail(
        shell::texts::invalid_args(key, command, shell::texts::missing_key(key)));
  }
  // Both other alternatives returned above, so the variant holds the pointer here.
  Result<T> read = reader(*std::get<const Json*>(found));
  if (!read) return Result<T>::fail(shell::texts::invalid_args(key, command, read.error()));
  return read;
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + json_text::describe(value) + ", expected " + std::string(expected);
}

}  // namespace

// Unsigned values are tested first. The second branch takes signed integers. A negative number, or
// one above 4294967295, falls through to the "invalid value" text, while 1.5 or "7" get "invalid
// type".
Result<std::uint32_t> u32_from_value(const Json& value) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= kMax) return Result<std::uint32_t>::ok(static_cast<std::uint32_t>(number));
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && static_cast<std::uint64_t>(number) <= kMax) {
      return Result<std::uint32_t>::ok(static_cast<std::uint32_t>(number));
    }
  } else {
    return Result<std::uint32_t>::fail(invalid_type(value, "u32"));
  }
  return Result<std::uint32_t>::fail("invalid value: " + json_text::describe(value) +
                                     ", expected u32");
}

Result<std::uint32_t> read_champion_id_arg(const shell::Payload& payload,
                                           std::string_view command) {
  // All three rejection texts name "championId" and the command.
  return read_arg<std::uint32_t>(payload, "championId", command, u32_from_value);
}

Result<std::optional<std::string>> read_position_arg(const shell::Payload& payload,
                                                     std::string_view command) {
  using Position = std::optional<std::string>;
  // Only the raw-bytes case fails for a missing key: absence reads as none.
  if (std::holds_alternative<Missing>(look_up(payload, "position"))) {
    return Result<Position>::ok(std::nullopt);
  }
  // A null value also means none; any other non-string is rejected with "expected a string".
  return read_arg<Position>(payload, "position", command, [](const Json& value) {
    if (value.is_null()) return Result<Position>::ok(std::nullopt);
    if (value.is_string()) return Result<Position>::ok(value.get<std::string>());
    return Result<Position>::fail(invalid_type(value, "a string"));
  });
}

Result<ImportRequest> read_import_request_arg(const shell::Payload& payload,
                                              std::string_view command) {
  return read_arg<ImportRequest>(payload, "request", command, import_request_from_value);
}

}  // namespace corvane
