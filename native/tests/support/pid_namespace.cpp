/*
 * Runs a callable inside a new user, mount and PID namespace and brings its returned text back
 * through a pipe. The parent forks a child that calls enter, which unshares the namespaces and
 * maps the current uid and gid to root. It then forks the first process of the PID namespace,
 * which makes / private, mounts a new /proc, runs the work and writes its text to the pipe. Exit
 * statuses pass back up: 77 means the namespace could not be made and yields no result, any other
 * nonzero status becomes a "failed with status" text, and zero returns what was read.
 */
#include "pid_namespace.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace corvane::testing {
namespace {

// The exit status that says the namespace could not be made.
constexpr int kUnavailable = 77;

// The stream is closed before it is tested, so a failure while flushing the write is also reported
// as false.
bool write_file(const char* path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.close();
  return static_cast<bool>(file);
}

pid_t wait_for(pid_t pid, int& status) {
  pid_t got;
  do {
    got = ::waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

// In the first process of the new namespace.
[[noreturn]] void run_first(const std::function<std::string()>& work, int out) {
  // Making the mount tree private keeps the new /proc mount from propagating back to the parent's
  // namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    ::_exit(kUnavailable);
  }
  const std::string text = work();
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(out, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(1);
    written += static_cast<std::size_t>(n);
  }
  ::_exit(0);
}

// In the child that makes the namespaces; the first process inside is its child.
[[noreturn]] void enter(const std::function<std::string()>& work, int out) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  // "deny" must be written to setgroups before an unprivileged process may write gid_map; each map
  // line maps one id, so uid 1000 gives "0 1000 1", which is root inside.
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWPID) != 0 ||
      !write_file("/proc/self/setgroups", "deny") ||
      !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    ::_exit(kUnavailable);
  }
  // unshare with CLONE_NEWPID affects only children created afterward, so the work has to run in
  // this fork, which is pid 1 in the new namespace.
  const pid_t first = ::fork();
  if (first < 0) ::_exit(kUnavailable);
  if (first == 0) run_first(work, out);
  int status = 0;
  if (wait_for(first, status) < 0) ::_exit(1);
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

std::optional<std::string> run_in_own_pid_namespace(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(fds[0]);
    enter(work, fds[1]);
  }
  ::close(fds[1]);
  std::string text;
  char chunk[256];
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Stops at end of file, which comes once every copy of the write end is closed, at the latest
    // when both children have exited.
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (wait_for(child, status) < 0) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == kUnavailable) return std::nullopt;
  if (WEXITSTATUS(status) != 0) return "failed with status " + std::to_string(WEXITSTATUS(status));
  return text;
}

}  // namespace corvane::testing
