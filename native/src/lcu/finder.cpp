/*
 * Finds the running client's port and token. It first lists process names, then refreshes the ones
 * matching the client's two program names to get their command line and executable. Each refreshed
 * process's arguments are scanned for the port and token options, and the first process carrying
 * both wins. Failing that, it tries the lockfile in each client executable's folder, in process
 * order, and then in the default installation folder; the first lockfile that parses is returned.
 */
#include "lcu/finder.hpp"

#include <algorithm>
#include <filesystem>

#include "lcu/lockfile.hpp"
#include "lcu/utf8.hpp"

namespace corvane {
namespace {

// The client's default installation folder. It is a Windows path: elsewhere
// it has no counterpart, and read as it stands it would name a folder inside
// the working directory.
std::optional<std::filesystem::path> default_install_folder() {
#ifdef _WIN32
  return std::filesystem::path(L"C:\\Riot Games\\League of Legends");
#else
  return std::nullopt;
#endif
}

// Strips every leading and every trailing quote, so "\"--app-port=5000\"" still matches the option
// prefix.
std::string_view strip_quotes(std::string_view arg) {
  while (arg.starts_with('"')) arg.remove_prefix(1);
  while (arg.ends_with('"')) arg.remove_suffix(1);
  return arg;
}

struct CommandLineCredentials {
  std::optional<std::uint16_t> port;
  std::optional<std::string> token;
};

CommandLineCredentials scan(const std::vector<std::string>& args) {
  constexpr std::string_view port_option = "--app-port=";
  constexpr std::string_view token_option = "--remoting-auth-token=";
  CommandLineCredentials found;
  for (const auto& raw : args) {
    const auto arg = strip_quotes(raw);
    if (arg.starts_with(port_option)) {
      // A later option overwrites an earlier one, and an invalid value resets the port to nothing.
      // For example, "--app-port=1" followed by "--app-port=x" leaves no port.
      found.port = parse_port(arg.substr(port_option.size()));  // the last one decides
    } else if (arg.starts_with(token_option)) {
      found.token = std::string(arg.substr(token_option.size()));
    }
  }
  return found;
}

}  // namespace

bool is_client_process(std::string_view name) {
  const auto lowered = unicode_lower(utf8_lossy(name));
  return lowered == "leagueclient.exe" || lowered == "leagueclientux.exe";
}

std::vector<ProcessId> client_process_ids(const ProcessSnapshot& snapshot) {
  std::vector<ProcessId> ids;
  for (const auto& process : snapshot) {
    if (is_client_process(process.name)) ids.push_back(process.pid);
  }
  return ids;
}

std::vector<std::string> command_line_args(const ProcessInfo& process) {
  std::vector<std::string> args;
  args.reserve(process.args.size());
  for (const auto& arg : process.args) args.push_back(utf8_lossy(arg));
  return args;
}

std::optional<LcuCredentials> find_credentials(const ProcessLister& lister) {
  const auto ids = client_process_ids(lister.list_names());
  if (ids.empty()) return std::nullopt;
  // Processes that ended since the listing are absent from the refreshed list, so each id is
  // looked up there by pid.
  const auto details = lister.refresh(ids);

  std::vector<std::filesystem::path> candidates;
  for (const ProcessId pid : ids) {
    const auto process = std::find_if(details.begin(), details.end(),
                                      [pid](const ProcessInfo& p) { return p.pid == pid; });
    if (process == details.end()) continue;  // ended meanwhile
    auto found = scan(command_line_args(*process));
    // Both options must come from the same process; a hit here skips every lockfile.
    if (found.port && found.token) return LcuCredentials{*found.port, std::move(*found.token)};
    // Only absolute folders: nothing may depend on the working directory.
    if (process->executable && process->executable->is_absolute() &&
        process->executable->has_parent_path()) {
      candidates.push_back(process->executable->parent_path());
    }
  }
  // Tried after every executable folder, and only on Windows.
  if (auto folder = default_install_folder()) candidates.push_back(std::move(*folder));

  for (const auto& folder : candidates) {
    if (auto credentials = read_lockfile(folder)) return credentials;
  }
  return std::nullopt;
}

std::optional<LcuCredentials> find_credentials() {
  return find_credentials(system_process_lister());
}

}  // namespace corvane
