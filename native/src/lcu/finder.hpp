// Finding the running League client and its port and token.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lcu/credentials.hpp"
#include "lcu/process_list.hpp"

namespace corvane {

// Blocking; a fresh look at the process table each call.
std::optional<LcuCredentials> find_credentials();
// The same over a given process lister.
std::optional<LcuCredentials> find_credentials(const ProcessLister& lister);

// "leagueclient.exe" or "leagueclientux.exe" in any letter case.
bool is_client_process(std::string_view name);

// The ids of the client's processes, in the snapshot's order.
std::vector<ProcessId> client_process_ids(const ProcessSnapshot& snapshot);

// The process's arguments as text (invalid UTF-8 becomes U+FFFD).
std::vector<std::string> command_line_args(const ProcessInfo& process);

}  // namespace corvane
