// One event websocket session with a running client.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "lcu/credentials.hpp"
#include "monitor/lcu_state.hpp"
#include "monitor/status_store.hpp"

namespace corvane {

// The events the session subscribes to, in the order they are sent.
inline constexpr std::array<std::string_view, 3> kSubscribedEvents = {
    "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase",
    "OnJsonApiEvent_lol-summoner_v1_current-summoner",
    "OnJsonApiEvent_lol-champ-select_v1_session",
};

// Connects, subscribes, reads the phase, the summoner and the champion-select
// session, publishes the connected status, then follows every event until the
// stream ends. Nothing when it ended normally, else why it ended.
boost::asio::awaitable<std::optional<std::string>> run_session(EmitEvent emit, LcuState& state,
                                                               LcuCredentials credentials);

}  // namespace corvane
