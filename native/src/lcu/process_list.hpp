// The process table as the client finder needs it: names first, then the
// costly details for a few chosen processes. One small interface, so another
// platform's lister can take the place of the /proc one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

using ProcessId = std::uint32_t;

struct ProcessInfo {
  ProcessId pid = 0;
  // The file name of the process's program, in the system's own encoding
  // (not necessarily UTF-8).
  std::string name;
  // The command line, the program as first argument; empty until refreshed.
  std::vector<std::string> args;
  // The program's file, when known (always absolute); unknown until refreshed.
  std::optional<std::filesystem::path> executable;
};

// In the order the process table yields them; released with the call that
// made it.
using ProcessSnapshot = std::vector<ProcessInfo>;

class ProcessLister {
 public:
  virtual ~ProcessLister() = default;
  // Every running process, with its name only.
  virtual ProcessSnapshot list_names() const = 0;
  // The given processes again, with command line and executable; those that
  // have ended meanwhile are left out.
  virtual ProcessSnapshot refresh(std::span<const ProcessId> pids) const = 0;
};

// This platform's lister (reads /proc).
const ProcessLister& system_process_lister();

}  // namespace corvane
