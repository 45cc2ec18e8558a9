#include "lcu/process_list.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace corvane {
namespace {

// ---- UTF-8 -----------------------------------------------------------------

struct Decoded {
  char32_t code = 0;
  std::size_t size = 1;  // bytes used; for an invalid sequence its maximal part
  bool valid = false;
};

Decoded decode(std::string_view s, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return {b0, 1, true};
  int follow = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    follow = 1, code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    follow = 2, code = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // no overlong forms
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    follow = 3, code = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {0, 1, false};
  }
  std::size_t size = 1;
  for (int i = 0; i < follow; ++i) {
    if (at + size >= s.size()) return {0, size, false};
    const auto b = static_cast<unsigned char>(s[at + size]);
    if (b < low || b > high) return {0, size, false};
    code = (code << 6) | (b & 0x3F);
    ++size;
    low = 0x80, high = 0xBF;
  }
  return {code, size, true};
}

void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The C library's Unicode case table, independent of the process's locale.
struct Utf8Locale {
  Utf8Locale() : handle(::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}
  ~Utf8Locale() {
    if (handle != nullptr) ::freelocale(handle);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;
  locale_t handle;
};

char32_t lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  static const Utf8Locale locale;
  if (locale.handle == nullptr) return c;
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale.handle));
}

// ---- /proc -----------------------------------------------------------------

struct Fd {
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
  if (command_line == nullptr) {
    own = read_proc_file(proc_path(pid, "cmdline"));
    if (!own) return std::nullopt;
    command_line = &*own;
  }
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
  const auto wanted = to_lower_text(to_text(name));
  std::size_t start = 0;
  while (start < maps->size()) {
    auto end = maps->find('\n', start);
    if (end == std::string::npos) end = maps->size();
    const std::string_view line(maps->data() + start, end - start);
    start = end + 1;
    const auto slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    std::string_view path = line.substr(slash);
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
    if (to_lower_text(to_text(file_name(path))) == wanted) return std::filesystem::path(path);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> executable_of(ProcessId pid,
                                                   const std::vector<std::string>& args) {
  if (!args.empty() && is_windows_absolute(args.front())) {
    if (auto mapped = mapped_file_named(pid, file_name(args.front()))) return mapped;
  }
  std::string target(4096, '\0');
  const auto link = proc_path(pid, "exe");
  const ssize_t size = ::readlink(link.c_str(), target.data(), target.size());
  if (size <= 0 || static_cast<std::size_t>(size) >= target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(size));
  if (target.front() != '/') return std::nullopt;
  // A program file deleted while running keeps its folder.
  constexpr std::string_view deleted = " (deleted)";
  if (std::string_view(target).ends_with(deleted)) target.resize(target.size() - deleted.size());
  return std::filesystem::path(target);
}

std::optional<ProcessId> parse_pid(const char* text) {
  ProcessId pid = 0;
  if (*text == '\0') return std::nullopt;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return std::nullopt;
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
      info.executable = executable_of(pid, info.args);
      snapshot.push_back(std::move(info));
    }
    return snapshot;
  }
};

}  // namespace

const ProcessLister& system_process_lister() {
  static const ProcLister lister;
  return lister;
}

std::string to_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto d = decode(bytes, at);
    if (d.valid) {
      out.append(bytes.substr(at, d.size));
    } else {
      out += "\xEF\xBF\xBD";
    }
    at += d.size;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto d = decode(bytes, at);
    if (!d.valid) return false;
    at += d.size;
  }
  return true;
}

std::string to_lower_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto d = decode(text, at);
    at += d.size;
    if (!d.valid) {
      out += "\xEF\xBF\xBD";
    } else if (d.code == 0x130) {
      out += "i\xCC\x87";  // İ lowers to i and a combining dot above
    } else {
      encode(lower(d.code), out);
    }
  }
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto d = decode(text, begin);
    if (!d.valid || !is_white_space(d.code)) break;
    begin += d.size;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto d = decode(text, start);
    if (!d.valid || start + d.size != end || !is_white_space(d.code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace corvane
