/*
 * Launches test processes from a renamed copy of a program, and owns temporary folders; both are
 * move-only handles that clean up when destroyed. start creates the folder and installs the copy
 * by writing a staging file and renaming it into place. It then calls spawn, retrying while exec
 * reports a busy text file. spawn forks and reads a close-on-exec pipe: end of file means the
 * child now runs the new program, while an int carries the child's errno. stop and the destructors
 * kill with SIGKILL and reap, and TempFolder removes its tree; each leaves the handle empty, so a
 * second call does nothing.
 */
#include "client_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#ifndef CORVANE_IDLE_PROGRAM
#error "CORVANE_IDLE_PROGRAM must name the idle program"
#endif

namespace corvane::testing {
namespace {

// Both ends close on exec; the child writes its errno when exec fails.
struct ExecPipe {
  int fds[2] = {-1, -1};
  ~ExecPipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void close_end(int i) {
    if (fds[i] >= 0) ::close(fds[i]);
    fds[i] = -1;
  }
};

std::string errno_text(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// waitpid is retried only on EINTR, so the child is reaped and leaves no zombie; any other error,
// such as a child already reaped, ends the loop.
void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

Result<pid_t> spawn(const std::filesystem::path& executable, const std::filesystem::path& folder,
                    const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  raw.reserve(argv.size() + 1);
  // execv takes non-const char*, and its list must end in a null pointer; the strings stay valid
  // because they belong to the caller's vector.
  for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  raw.push_back(nullptr);
  // These are converted before fork, so the child only calls c_str and allocates nothing.
  const std::string exe = executable.string();
  const std::string cwd = folder.string();

  ExecPipe pipe;
  // O_CLOEXEC sets close-on-exec on both ends, so a successful exec closes the child's write end
  // without writing anything.
  if (::pipe2(pipe.fds, O_CLOEXEC) != 0) return Result<pid_t>::fail(errno_text("pipe", errno));
  const pid_t pid = ::fork();
  if (pid < 0) return Result<pid_t>::fail(errno_text("fork", errno));
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    int error = 0;
    if (::chdir(cwd.c_str()) != 0) {
      error = errno;
    } else {
      ::execv(exe.c_str(), raw.data());
      error = errno;
    }
    (void)!::write(pipe.fds[1], &error, sizeof error);
    ::_exit(127);
  }
  // The parent's write end must be closed so that read sees end of file once the child's copy
  // closes; without this, read would block forever after a successful exec.
  pipe.close_end(1);
  int error = 0;
  ssize_t got;
  while ((got = ::read(pipe.fds[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (got == 0) return Result<pid_t>::ok(pid);  // closed by a successful exec
  // The child has already called _exit(127) after reporting, so it is reaped here before the
  // failure is returned.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  // When got < 0 the read itself failed, so its own errno is reported instead of the child's.
  return Result<pid_t>::fail(errno_text("exec " + exe, got > 0 ? error : errno));
}

}  // namespace

std::filesystem::path idle_program() {
  return CORVANE_IDLE_PROGRAM;
}

Result<ClientProcess> ClientProcess::start(const ClientProcessSpec& spec) {
  using R = Result<ClientProcess>;
  std::error_code ec;
  std::filesystem::create_directories(spec.folder, ec);
  if (ec) return R::fail("create " + spec.folder.string() + ": " + ec.message());
  // Copied beside and renamed into place, so a copy that another process of
  // the same folder is running stays untouched.
  const auto executable = spec.folder / spec.name;
  // The staging name carries this process's pid: name "client" with pid 4242 gives ".client.4242".
  const auto staging = spec.folder / ("." + spec.name + "." + std::to_string(::getpid()));
  std::filesystem::copy_file(spec.program, staging,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return R::fail("copy " + spec.program.string() + ": " + ec.message());
  // Owner read, write and execute are added to whatever mode the copy got, so it can be exec'ed
  // even if the source lacked them.
  std::filesystem::permissions(staging, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  if (!ec) std::filesystem::rename(staging, executable, ec);
  if (ec) {
    // The message is saved first because remove reuses ec.
    const auto message = ec.message();
    std::filesystem::remove(staging, ec);
    return R::fail("install " + executable.string() + ": " + message);
  }

  std::vector<std::string> argv;
  argv.push_back(spec.argv0.value_or(spec.name));
  argv.insert(argv.end(), spec.args.begin(), spec.args.end());

  // A copy just written may still be open for writing in a child that another
  // thread forked meanwhile ("text file busy"); that passes quickly.
  for (int attempt = 0;; ++attempt) {
    auto pid = spawn(executable, spec.folder, argv);
    if (pid) return R::ok(ClientProcess(pid.value(), executable));
    // Only errors containing the ETXTBSY text are retried, up to 51 attempts 20 ms apart, about
    // one second in all; any other error returns at once.
    if (attempt >= 50 || pid.error().find(std::strerror(ETXTBSY)) == std::string::npos) {
      return R::fail(pid.error());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

ClientProcess::ClientProcess(ClientProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), executable_(std::move(other.executable_)) {}

ClientProcess& ClientProcess::operator=(ClientProcess&& other) noexcept {
  if (this != &other) {
    // The process already held is killed before the other's is taken, and the source is left with
    // pid -1 so its destructor does nothing.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    executable_ = std::move(other.executable_);
  }
  return *this;
}

ClientProcess::~ClientProcess() {
  stop();
}

void ClientProcess::stop() {
  if (pid_ > 0) kill_and_reap(pid_);
  pid_ = -1;
}

Result<TempFolder> TempFolder::create(const std::string& prefix) {
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  // Falls back to /tmp when the system's temporary folder cannot be found.
  if (ec) base = "/tmp";
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place in pattern's buffer, so pattern then names the created
  // folder: the prefix, a dash and six characters.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Result<TempFolder>::fail(errno_text("mkdtemp", errno));
  }
  return Result<TempFolder>::ok(TempFolder(pattern));
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::move(other.path_)) {
  // Cleared so the moved-from handle's remove returns early instead of deleting the folder now
  // owned here.
  other.path_.clear();
}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

TempFolder::~TempFolder() {
  remove();
}

void TempFolder::remove() {
  if (path_.empty()) return;
  std::error_code ec;
  // Errors are ignored, and path_ is cleared either way.
  std::filesystem::remove_all(path_, ec);
  path_.clear();
}

}  // namespace corvane::testing
