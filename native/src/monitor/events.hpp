// Applying one message of the client's event websocket to the working status.
#pragma once

#include <string_view>

#include "models/records.hpp"

namespace corvane {

inline constexpr std::string_view kPhaseUri = "/lol-gameflow/v1/gameflow-phase";
inline constexpr std::string_view kSummonerUri = "/lol-summoner/v1/current-summoner";
inline constexpr std::string_view kSessionUri = "/lol-champ-select/v1/session";

// Updates the summoner, the phase or the champion-select view from an event
// frame [8, topic, {uri, eventType, data}]; anything else changes nothing.
// True exactly when the status differs afterwards.
bool apply_event(LcuStatus& status, std::string_view text);

}  // namespace corvane
