// Storing and publishing the status snapshot.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "models/records.hpp"
#include "monitor/lcu_state.hpp"

namespace corvane {

// Sends one event with a JSON payload to the page; false when it failed.
using EmitEvent = std::function<bool(std::string_view name, std::string payload_json)>;

// Stores `status` and emits "lcu-status" when it differs from the stored one;
// the emit happens after the lock is released and its failure is ignored.
void set_status(const EmitEvent& emit, LcuState& state, LcuStatus status);

LcuStatus current_status(LcuState& state);

}  // namespace corvane
