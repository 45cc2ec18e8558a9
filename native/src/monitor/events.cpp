/*
 * Applies one websocket message to the working status. The text must parse as an array with opcode
 * 8 and at least three elements. Its payload's uri picks which part of the status is replaced: the
 * summoner, the phase, or the champion-select view. The result says whether the status changed,
 * found by comparing it with a copy taken before.
 */
#include "monitor/events.hpp"

#include <optional>
#include <string>

#include "models/json.hpp"
#include "models/readers.hpp"
#include "models/writers.hpp"
#include "monitor/champ_select.hpp"

namespace corvane {

namespace {

// A non-object payload or a missing key yields a static null, so the returned reference stays
// valid.
const Json& member_or_null(const Json& payload, const char* key) {
  static const Json null_value;
  if (!payload.is_object()) return null_value;
  auto found = payload.find(key);
  return found == payload.end() ? null_value : *found;
}

bool is_event_frame(const Json& frame) {
  if (!frame.is_array() || frame.size() < 3) return false;
  const Json& opcode = frame[0];
  // Only an unsigned 8 counts; a signed or floating-point 8 is rejected.
  return opcode.is_number_unsigned() && opcode.get<std::uint64_t>() == 8;
}

}  // namespace

bool apply_event(LcuStatus& status, std::string_view text) {
  auto frame = parse_json(text);
  if (!frame || !is_event_frame(*frame)) return false;

  const Json& payload = (*frame)[2];
  const Json& uri = member_or_null(payload, "uri");
  const Json& event_type = member_or_null(payload, "eventType");
  const Json& data = member_or_null(payload, "data");
  if (!uri.is_string()) return false;
  const bool deleted =
      event_type.is_string() && event_type.get_ref<const std::string&>() == "Delete";
  const std::string& resource = uri.get_ref<const std::string&>();

  // This copy is compared at the end to decide the return value.
  const LcuStatus before = status;
  if (resource == kSummonerUri) {
    // Reset first, so a Delete or unreadable data leaves none instead of the old summoner.
    status.summoner.reset();
    if (!deleted) {
      auto summoner = summoner_from_value(data);
      if (summoner) status.summoner = std::move(summoner.value());
    }
  } else if (resource == kPhaseUri) {
    status.phase.reset();
    if (!deleted && data.is_string()) status.phase = data.get<std::string>();
    // Any phase other than "ChampSelect", including none, drops the view. For example, "Lobby"
    // clears champSelect.
    if (status.phase != "ChampSelect") status.champSelect.reset();
  } else if (resource == kSessionUri) {
    status.champSelect.reset();
    if (!deleted) status.champSelect = build_champ_select(data);
  } else {
    // Unknown uris leave the status untouched and report no change.
    return false;
  }
  return !status_equals(before, status);
}

}  // namespace corvane
