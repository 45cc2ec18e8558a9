// The standalone fake client, as the end-to-end tests drive it: started under
// the client's process name, scripted through JSON lines.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "io_runner.hpp"
#include "lcu/http_client.hpp"
#include "lcu/requests.hpp"

namespace corvane {
namespace {

using test::Await;
namespace fs = std::filesystem;

// Runs a program as a child process with its stdin and stdout on pipes, so a test can write
// command lines to it and read its replies line by line. The destructor kills and reaps the child
// unless wait_exit already did.
class Child {
 public:
  // argv[0] is both the path given to execv and the child's first argument, with no PATH search.
  // If a pipe cannot be made, the object stays with pid_ and both descriptors at -1.
  explicit Child(std::vector<std::string> argv) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    // In the child, the pipe ends replace stdin and stdout. The unused ends are closed so the
    // child's stdin reaches end-of-file once the parent closes its writer. Exit status 127 marks
    // an exec that failed.
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    // Closing the child's ends here lets read() in line() return 0 once the child exits.
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
  }
  // Closing stdin first lets a child that reads commands see end-of-file.
  ~Child() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& line) {
    std::string text = line + "\n";
    ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // One line of stdout; empty after 10 s without one.
  std::string line() {
    // The deadline is fixed once, so several partial reads share the 10 s instead of each getting
    // its own.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      // Bytes after the newline stay in buffer_ for the next call.
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string out = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return out;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{out_, POLLIN, 0};
      // A time-out, a poll error and end-of-file (read returning 0) all give an empty string.
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[4096];
      ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Gives -1 when a signal ended the child. Marking it reaped stops the destructor from killing
  // it.
  int wait_exit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool reaped_ = false;
  std::string buffer_;
};

TEST(FakeLcuProcess, ServesScriptedRoutesUnderTheClientsName) {
  fs::path dir = fs::temp_directory_path() / ("corvane-fake-lcu-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    // The inner scope ends this Child before the fake starts; wait_exit has reaped it, so its
    // destructor only closes the pipes.
    Child make_ca({FAKE_LCU_PATH, "make-ca", (dir / "ca").string()});
    ASSERT_EQ(make_ca.wait_exit(), 0);
  }
  fs::copy_file(FAKE_LCU_PATH, dir / "LeagueClientUx.exe");
  // --app-port=0 lets the system pick a free port, which the first line of output reports as
  // "port".
  Child lcu({(dir / "LeagueClientUx.exe").string(), "--app-port=0", "--remoting-auth-token=tok",
             "--ca-dir=" + (dir / "ca").string()});
  auto ready = nlohmann::json::parse(lcu.line());
  ASSERT_EQ(ready["ready"], true);
  LcuCredentials credentials{ready["port"].get<std::uint16_t>(), "tok"};

  lcu.send(R"({"cmd":"route","method":"GET","path":"/a?b=1","sequence":[)"
           R"({"status":500,"json":{"message":"first"}},{"status":200,"json":{"x":1}}]})");
  EXPECT_EQ(lcu.line(), R"({"ok":true})");

  test::IoRunner io;
  std::string pem;
  {
    std::ifstream in(dir / "ca" / "ca.pem");
    pem.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto client = build_http_client(io.executor(), pem).value();
  auto get = [&]() -> Await<Result<Json>> {
    co_return co_await lcu_request(client, credentials, HttpMethod::Get, "/a?b=1");
  };
  // Each run blocks until its request ends, so the three reach the fake in order and meet the
  // sequence's entries in turn.
  auto first = io.run(get);
  auto second = io.run(get);
  auto third = io.run(get);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "500 first");
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second.value(), (Json{{"x", 1}}));
  ASSERT_TRUE(third) << third.error();

  // The reply is one JSON line per recorded request, then an ok line.
  lcu.send(R"({"cmd":"requests"})");
  for (int i = 0; i < 3; ++i) {
    auto request = nlohmann::json::parse(lcu.line());
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(request["path"], "/a?b=1");
  }
  EXPECT_EQ(lcu.line(), R"({"ok":true})");
  lcu.send(R"({"cmd":"push","frame":"[8]"})");
  EXPECT_EQ(nlohmann::json::parse(lcu.line())["ok"], false);  // no websocket open
  lcu.send(R"({"cmd":"quit"})");
  EXPECT_EQ(lcu.wait_exit(), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane
