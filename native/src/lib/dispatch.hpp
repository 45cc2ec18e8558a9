// The program's one command handler: routes the page's calls to the four
// commands and runs the asynchronous ones in their common frame.
#pragma once

#include <string>
#include <string_view>

#include "models/records.hpp"
#include "shell/shell.hpp"

namespace corvane {

inline constexpr std::string_view kNoClient = "Client LoL non détecté";

// Whether the call names one of the program's commands (exact match). Every
// handled call is answered exactly once: lcu_status at once, the others by
// their own task.
bool dispatch_command(shell::Invocation& call);

// The answer of lcu_status: the snapshot's JSON text.
std::string encode_status_response(const LcuStatus& status);

}  // namespace corvane
