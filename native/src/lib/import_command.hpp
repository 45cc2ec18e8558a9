// The command that writes a build into the client.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>

#include <string>
#include <vector>

#include "lcu/credentials.hpp"
#include "models/records.hpp"
#include "monitor/lcu_state.hpp"

namespace corvane {

// Runes, then spells, then (when a block lists items) the item set; each
// step's failure is reported in its own ImportStep and stops nothing.
boost::asio::awaitable<std::vector<ImportStep>> import_steps(LcuState& state,
                                                             const ImportRequest& request,
                                                             const LcuCredentials& credentials);

// The steps as the call's JSON answer.
boost::asio::awaitable<std::string> import_build(LcuState& state, ImportRequest request,
                                                 LcuCredentials credentials);

}  // namespace corvane
