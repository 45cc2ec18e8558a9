/*
 * Reads the client's lockfile from a folder with non-blocking POSIX calls and parses its
 * colon-separated fields. The port uses the same rule as the command-line scan.
 */
#include "lcu/lockfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "lcu/process_list.hpp"
#include "lcu/utf8.hpp"

namespace corvane {

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after every digit, so the 32-bit value never overflows. "65535" passes, "65536"
    // fails on its last digit, and "+" alone fails as empty.
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::optional<LcuCredentials> parse_lockfile(std::string_view content) {
  if (!is_valid_utf8(content)) return std::nullopt;
  const auto text = trim_white_space(content);
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const auto colon = text.find(':', start);
    // At the last field the colon is npos, so the length covers the rest of the text.
    // "n:1:8080:t:https" gives five fields, port 8080 and token "t"; fields past the fourth are
    // ignored.
    fields.push_back(text.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (fields.size() < 5) return std::nullopt;
  const auto port = parse_port(fields[2]);
  if (!port) return std::nullopt;
  return LcuCredentials{*port, std::string(fields[3])};
}

std::optional<LcuCredentials> read_lockfile(const std::filesystem::path& folder) {
  const auto path = (folder / "lockfile").string();
  // Non-blocking, so that a pipe or device by that name cannot stall the search.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::string content;
  bool ok = false;
  struct stat info {};
  // Only a regular file is read, and only a read that reaches end of file sets ok. A read error or
  // a non-regular file yields nothing.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got == 0) {
        ok = true;
        break;
      }
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      content.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return parse_lockfile(content);
}

}  // namespace corvane
