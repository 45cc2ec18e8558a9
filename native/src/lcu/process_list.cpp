/*
 * Lists processes from /proc. list_names walks the numeric entries of /proc and names each process
 * from its command line's first argument, falling back to the kernel's short name. refresh rereads
 * the command line of the chosen pids, splits it at NUL bytes and locates the program file. It
 * searches the mapped files when the first argument is a Windows path, and otherwise uses the exe
 * link. Any process whose files cannot be read is skipped, since it may have ended between reads;
 * system_process_lister hands out one shared instance.
 */
#include "lcu/process_list.hpp"

#include "lcu/utf8.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace corvane {
namespace {

// ---- /proc -----------------------------------------------------------------

struct Fd {
  // Owns a descriptor and closes it on destruction; copying is deleted so the descriptor is closed
  // only once.
  explicit Fd(int value) : value(value) {}
  ~Fd() {
    if (value >= 0) ::close(value);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int value;
};

// The whole file, or nothing when it cannot be read (the process has ended).
std::optional<std::string> read_proc_file(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.value < 0) return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd.value, buffer, sizeof buffer);
    // Only end of file returns content; a read error other than EINTR discards whatever was read.
    if (got == 0) return content;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string proc_path(ProcessId pid, const char* entry) {
  return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::vector<std::string> split_command_line(const std::string& raw) {
  std::vector<std::string> args;
  // A trailing NUL adds no empty argument because the loop stops at the end. "a\0b\0" gives "a"
  // and "b", while text without any NUL gives one argument.
  if (raw.empty()) return args;
  std::size_t start = 0;
  while (start < raw.size()) {
    const auto end = raw.find('\0', start);
    if (end == std::string::npos) {
      args.push_back(raw.substr(start));  // a rewritten command line
      break;
    }
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// After the last '/' or '\\', so that a Windows program run under a
// compatibility layer shows its own name.
std::string_view file_name(std::string_view path) {
  // "C:\\Games\\app.exe" gives "app.exe", and "/usr/bin/app" gives "app".
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// "C:\..." or "C:/...".
bool is_windows_absolute(std::string_view path) {
  return path.size() >= 3 &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// The name from the command line's first argument, else the kernel's short
// name. Nothing when the process has ended.
std::optional<std::string> process_name(ProcessId pid, const std::string* command_line) {
  std::optional<std::string> own;
  // A caller that already holds the command line passes it in, which saves a second read.
  if (command_line == nullptr) {
    own = read_proc_file(proc_path(pid, "cmdline"));
    if (!own) return std::nullopt;
    command_line = &*own;
  }
  // An empty first argument, as with an empty command line, falls back to comm, whose trailing
  // newline is dropped.
  const std::string_view first(command_line->c_str());  // up to the first NUL
  const auto name = file_name(first);
  if (!name.empty()) return std::string(name);
  auto comm = read_proc_file(proc_path(pid, "comm"));
  if (!comm) return std::nullopt;
  if (!comm->empty() && comm->back() == '\n') comm->pop_back();
  return comm;
}

// A Windows program run under a compatibility layer: /proc's exe link names
// the loader, but the program's own file is mapped into the process.
std::optional<std::filesystem::path> mapped_file_named(ProcessId pid, std::string_view name) {
  const auto maps = read_proc_file(proc_path(pid, "maps"));
  if (!maps) return std::nullopt;
  const auto wanted = unicode_lower(utf8_lossy(name));
  std::size_t start = 0;
  while (start < maps->size()) {
    auto end = maps->find('\n', start);
    if (end == std::string::npos) end = maps->size();
    const std::string_view line(maps->data() + start, end - start);
    start = end + 1;
    // The path starts at the line's first '/', and lines with no path are skipped. The first line
    // whose file name matches, ignoring case, wins.
    const auto slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    std::string_view path = line.substr(slash);
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
    if (unicode_lower(utf8_lossy(file_name(path))) == wanted) return std::filesystem::path(path);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> executable_of(ProcessId pid,
                                                   const std::vector<std::string>& args) {
  // Only a Windows-style first argument triggers the maps search; when that search finds nothing,
  // the exe link is still tried.
  if (!args.empty() && is_windows_absolute(args.front())) {
    if (auto mapped = mapped_file_named(pid, file_name(args.front()))) return mapped;
  }
  std::string target(4096, '\0');
  const auto link = proc_path(pid, "exe");
  const ssize_t size = ::readlink(link.c_str(), target.data(), target.size());
  // readlink writes no terminating NUL. A result that fills the whole buffer may have been cut, so
  // it is refused like a failure.
  if (size <= 0 || static_cast<std::size_t>(size) >= target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(size));
  // Only absolute targets are kept, matching ProcessInfo's rule that the executable is absolute.
  if (target.front() != '/') return std::nullopt;
  // A program file deleted while running keeps its folder.
  constexpr std::string_view deleted = " (deleted)";
  // For example, "/opt/app (deleted)" becomes "/opt/app".
  if (std::string_view(target).ends_with(deleted)) target.resize(target.size() - deleted.size());
  return std::filesystem::path(target);
}

std::optional<ProcessId> parse_pid(const char* text) {
  ProcessId pid = 0;
  if (*text == '\0') return std::nullopt;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return std::nullopt;
    // Refused before multiplying, so pid * 10 + 9 stays within 32 bits. Non-digit names such as
    // "self" are refused too.
    if (pid > (UINT32_MAX - 9) / 10) return std::nullopt;
    pid = pid * 10 + static_cast<ProcessId>(*text - '0');
  }
  return pid;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

class ProcLister final : public ProcessLister {
 public:
  ProcessSnapshot list_names() const override {
    ProcessSnapshot snapshot;
    // Without a readable /proc the snapshot is empty.
    const std::unique_ptr<DIR, DirCloser> dir(::opendir("/proc"));
    if (!dir) return snapshot;
    while (const dirent* entry = ::readdir(dir.get())) {
      const auto pid = parse_pid(entry->d_name);
      if (!pid) continue;
      auto name = process_name(*pid, nullptr);
      if (!name) continue;  // ended meanwhile
      snapshot.push_back(ProcessInfo{*pid, std::move(*name), {}, std::nullopt});
    }
    return snapshot;
  }

  ProcessSnapshot refresh(std::span<const ProcessId> pids) const override {
    ProcessSnapshot snapshot;
    for (const ProcessId pid : pids) {
      const auto command_line = read_proc_file(proc_path(pid, "cmdline"));
      if (!command_line) continue;
      auto name = process_name(pid, &*command_line);
      if (!name) continue;
      ProcessInfo info{pid, std::move(*name), split_command_line(*command_line), std::nullopt};
      // Filled after args, since the executable search reads the first argument.
      info.executable = executable_of(pid, info.args);
      snapshot.push_back(std::move(info));
    }
    return snapshot;
  }
};

}  // namespace

const ProcessLister& system_process_lister() {
  // Built once on first use; the same const lister then serves every caller.
  static const ProcLister lister;
  return lister;
}

}  // namespace corvane
