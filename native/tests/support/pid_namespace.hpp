// Runs a piece of a test where the process table holds nothing but its own
// processes: a new PID namespace with its own /proc.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace corvane::testing {

// Runs `work` in a child process that is the first process of a new PID
// namespace (inside a new user and mount namespace, with /proc mounted
// afresh), and hands back the text it returned. Nothing when the machine
// allows no such namespace. Call it while this process runs a single thread
// (a new user namespace requires that). `work` runs in a forked copy of this
// process: it must not use the test framework; whatever it starts ends with it.
std::optional<std::string> run_in_own_pid_namespace(const std::function<std::string()>& work);

}  // namespace corvane::testing
