// The two commands that read the client and change nothing in it.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "lcu/credentials.hpp"
#include "models/result.hpp"
#include "monitor/lcu_state.hpp"

namespace corvane {

inline constexpr std::size_t kMatchIdLimit = 20;

// The ids of the player's latest games, newest first, as a JSON array text.
boost::asio::awaitable<Result<std::string>> lcu_match_ids(LcuState& state,
                                                          LcuCredentials credentials);

// One of the client's position names, or "none".
std::string recommended_position(const std::optional<std::string>& position);

// The client's recommended rune pages, as a JSON array text.
boost::asio::awaitable<Result<std::string>> lcu_recommended_pages(
    LcuState& state, std::uint32_t champion_id, std::optional<std::string> position,
    LcuCredentials credentials);

}  // namespace corvane
