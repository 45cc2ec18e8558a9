// The shell's real window under Xvfb: the test program serves a small page,
// which exercises the bridge and the security policy and reports back.
#include <utility>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.hpp"

#if !defined(SHELL_WINDOW_APP) || !defined(DRAG_SOURCE) || !defined(SHELL_TEST_PAGE)
#error "SHELL_WINDOW_APP, DRAG_SOURCE and SHELL_TEST_PAGE must name the test programs and page"
#endif

namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

// A file of the test page, which the test's server also serves.
std::string page_file(const std::string& path) {
  std::ifstream in(fs::path(SHELL_TEST_PAGE) / path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A plain HTTP server on 127.0.0.1 that answers every GET and records the
// request targets. Each connection has a thread of its own: the view may open
// one ahead of a navigation and never use it.
class HttpServer {
 public:
  // Binding to port 0 lets the system pick a free port, which origin() then reads back from the
  // acceptor; the accept thread is started only once the acceptor is open.
  HttpServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpServer() {
    // Set before the poke below, so that the accept it wakes falls through to the loop test and
    // the loop ends without starting an answering thread.
    stop_ = true;
    // Wake the blocking accept.
    try {
      // A connection to the server's own port makes the blocking accept return; if connecting
      // throws, the join below relies on the accept failing some other way.
      tcp::socket poke(io_);
      poke.connect(acceptor_.local_endpoint());
    } catch (...) {
    }
    // Joining the accept thread first means connections_ no longer grows while it is walked here.
    thread_.join();
    for (auto& connection : connections_) {
      boost::system::error_code ignored;
      // Shutting the socket down wakes a thread still blocked in read_until on a connection the
      // view opened but never used, so its join can return.
      connection.socket->shutdown(tcp::socket::shutdown_both, ignored);
      connection.thread.join();
    }
  }
  std::string origin() const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }
  // Counts requests whose headers were read in full, not connections: an idle connection is never
  // counted.
  int hits() const { return hits_; }
  std::vector<std::string> targets() const {
    // Copied under the lock because answering threads append to the list at the same time.
    std::lock_guard lock(mutex_);
    return targets_;
  }
  // The first request target that starts with `prefix`, within `timeout`.
  std::optional<std::string> wait_for_target(const std::string& prefix,
                                             std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The do-while checks at least once even for a zero timeout, then every 50 ms; the earliest
    // matching target in arrival order wins.
    do {
      for (const auto& target : targets()) {
        if (target.starts_with(prefix)) return target;
      }
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
  }

 private:
  void serve() {
    while (!stop_) {
      // Shared between the connection record, which the destructor uses to shut it down, and the
      // thread that answers on it.
      auto socket = std::make_shared<tcp::socket>(io_);
      boost::system::error_code ec;
      acceptor_.accept(*socket, ec);
      if (ec || stop_) continue;
      connections_.push_back({socket, std::thread([this, socket] { answer(*socket); })});
    }
  }

  void answer(tcp::socket& socket) {
    boost::system::error_code ec;
    asio::streambuf buffer;
    // Only the request line and headers are read; any request body is left unread.
    asio::read_until(socket, buffer, "\r\n\r\n", ec);
    if (ec) return;
    std::string request(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
    ++hits_;
    // The target runs from after the first space to the next one, so "GET /result/x?q HTTP/1.1"
    // records "/result/x?q".
    const auto target_start = request.find(' ') + 1;
    {
      std::lock_guard lock(mutex_);
      targets_.push_back(
          request.substr(target_start, request.find(' ', target_start) - target_start));
    }
    std::string type = "text/plain";
    std::string body = "served";
    // A starts_with test on the whole request, so "/foreign.html?home=...&case=..." still matches,
    // while the checks for script and image match their path anywhere in the request text.
    if (request.starts_with("GET /foreign.html")) {
      type = "text/html";
      body = page_file("foreign.html");
    } else if (request.starts_with("GET /assets/foreign.js")) {
      type = "text/javascript";
      body = page_file("assets/foreign.js");
    } else if (request.find("/script.js") != std::string::npos) {
      type = "text/javascript";
      body = "window.externalRan = true;";
    } else if (request.find("/image.png") != std::string::npos) {
      type = "image/gif";
      static const unsigned char gif[] = {
          0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00,
          0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
          0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x44, 0x00, 0x3b};
      // Assigned with an explicit length so that zero bytes inside the array are kept instead of
      // ending the string.
      body.assign(reinterpret_cast<const char*>(gif), sizeof gif);
    }
    // The wildcard Allow-Origin lets the page read these answers across origins, and Connection:
    // close with a Content-Length means each connection carries exactly one answer.
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: " + type +
        "\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    asio::write(socket, asio::buffer(response), ec);
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::atomic<bool> stop_{false};
  std::atomic<int> hits_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  struct Connection {
    std::shared_ptr<tcp::socket> socket;
    std::thread thread;
  };
  std::vector<Connection> connections_;  // only the accepting thread adds to it
  std::thread thread_;
};

// Each "%" followed by at least two more characters is read as a two-digit hex byte, so
// "%7B%22a%22%7D" becomes {"a"}; "+" is kept as is, and non-hex digits make std::stoi throw.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Runs the command through the shell and returns all it printed; a failed popen gives an empty
// string, and the exit status is ignored.
std::string run_tool(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    pclose(pipe);
  }
  return out;
}

// A program as a child with its stdin and stdout on pipes, and its own home
// when it is given one.
class Child {
 public:
  // argv is taken by value and kept alive until execv, because args points into its strings; if a
  // pipe cannot be made the object keeps pid -1 and no descriptors.
  explicit Child(std::vector<std::string> argv, const std::optional<fs::path>& home = {}) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // In the child, the read end of one pipe becomes stdin and the write end of the other
      // becomes stdout.
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      // Pointing HOME and the XDG directories into the given home keeps the view's storage and
      // caches there, which the restart test relies on to find its earlier run.
      if (home) {
        setenv("HOME", home->c_str(), 1);
        setenv("XDG_DATA_HOME", (*home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (*home / "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*home / "config").c_str(), 1);
      }
      // execv does no PATH lookup, so argv[0] must be a path; exit code 127 marks a failed exec.
      execv(args[0], args.data());
      _exit(127);
    }
    // The parent closes the child's ends so that reading stdout sees end of file once the child
    // exits.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Child() {
    // A child already reaped by wait_exit is left alone; otherwise it is killed and reaped here so
    // no zombie remains.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
  }

  // The next stdout line that starts with `prefix`, within `timeout`.
  std::optional<std::string> line_starting(const std::string& prefix,
                                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Lines already buffered are taken first; a line that does not match is dropped for good,
      // and an empty prefix returns every line. A partial line without a newline stays buffered.
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.starts_with(prefix)) return line.substr(prefix.size());
        continue;
      }
      // The time left is recomputed on every pass, so the whole call, however many reads it takes,
      // stays within the timeout.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return std::nullopt;
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const auto n = read(stdout_, chunk, sizeof chunk);
      // End of file, meaning the child closed its stdout, ends the search like a timeout.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  void send(const std::string& line) {
    const std::string text = line + "\n";
    // The write's result is ignored; a short write is not retried.
    [[maybe_unused]] auto n = write(stdin_, text.data(), text.size());
  }

  // The exit status once the process ends within `timeout`.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      // Polled without blocking every 20 ms; a process ended by a signal gives -1 instead of an
      // exit code.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

// The test program, its page talking to these servers.
std::unique_ptr<Child> start_window_app(const fs::path& home, const HttpServer& allowed,
                                        const HttpServer& blocked, const HttpServer& elsewhere) {
  return std::make_unique<Child>(std::vector<std::string>{SHELL_WINDOW_APP, allowed.origin(),
                                                          blocked.origin(), elsewhere.origin()},
                                 home);
}

std::optional<nlohmann::json> report_of(Child& app) {
  // The first page report may take long, as the view starts up first; a line that is not JSON
  // makes parse throw.
  auto line = app.line_starting("REPORT ", 60s);
  if (!line) return std::nullopt;
  return nlohmann::json::parse(*line);
}

std::optional<std::pair<int, int>> window_size(const std::string& id) {
  // Width and height are read from xwininfo's "Width: N" and "Height: N" lines; if either is
  // missing there is no size.
  const std::string info = run_tool("xwininfo -id " + id);
  std::smatch w, h;
  static const std::regex width(R"(Width: (\d+))"), height(R"(Height: (\d+))");
  if (!std::regex_search(info, w, width) || !std::regex_search(info, h, height)) {
    return std::nullopt;
  }
  return std::pair{std::stoi(w[1]), std::stoi(h[1])};
}

// The view's helper processes may still write into the home for a moment
// after the window app has ended: removing it is retried until they are gone.
void remove_home(const fs::path& home) {
  std::error_code error;
  // Up to 50 attempts 100 ms apart, about five seconds; after that the home is left behind without
  // error.
  for (int attempt = 0; attempt < 50; ++attempt) {
    fs::remove_all(home, error);
    if (!error) return;
    std::this_thread::sleep_for(100ms);
  }
}

class ShellWindow : public testing::Test {
 protected:
  // One home, three servers and one window app serve the whole suite, and every test reads the
  // same first report. The pid in the name keeps concurrent runs apart, and the remove_all clears
  // what an earlier run with the same pid left.
  static void SetUpTestSuite() {
    home_ = fs::temp_directory_path() / ("shell-window-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    allowed_ = std::make_unique<HttpServer>();
    blocked_ = std::make_unique<HttpServer>();
    elsewhere_ = std::make_unique<HttpServer>();
    app_ = start_window_app(home_, *allowed_, *blocked_, *elsewhere_);
    report_ = report_of(*app_);
  }
  static void TearDownTestSuite() {
    // The app goes first, killed by Child's destructor if still running, then the servers, and the
    // home last once nothing writes into it.
    app_.reset();
    allowed_.reset();
    blocked_.reset();
    elsewhere_.reset();
    remove_home(home_);
  }
  void SetUp() override {
    // A page that left the window may have reported from where it went.
    if (!report_) {
      GTEST_FAIL() << "the page sent no report; requests to the allowed server: "
                   << nlohmann::json(allowed_->targets());
    }
    ASSERT_FALSE(report_->contains("crashed")) << report_->dump();
  }
  const nlohmann::json& report() const { return *report_; }

  static inline fs::path home_;
  static inline std::unique_ptr<HttpServer> allowed_, blocked_, elsewhere_;
  static inline std::unique_ptr<Child> app_;
  static inline std::optional<nlohmann::json> report_;
};

// The shape in which the page reports each call's outcome.
nlohmann::json answer(bool ok, nlohmann::json value) {
  return {{"ok", ok}, {"value", std::move(value)}};
}

TEST_F(ShellWindow, InvokeSettlesThePagesPromises) {
  const auto& r = report();
  EXPECT_EQ(r["marker"], true);
  const std::vector<std::pair<std::string, nlohmann::json>> cases = {
      {"echo", answer(true, {{"a", {1, "é", nullptr}}, {"b", {{"c", true}}}})},
      {"noArgs", answer(true, nlohmann::json::object())},
      {"bytes", answer(true, {{"raw", {0, 255, 7}}})},
      {"buffer", answer(true, {{"raw", {9, 8}}})},
      {"fail", answer(false, "raté")},
      {"later", answer(true, "from a worker")},
      {"unanswered", answer(false, "la commande n'a pas répondu")},
      {"badAnswer", answer(false, "la réponse de la commande n'est pas du JSON valide")},
      {"nulAnswer", answer(false, "la réponse de la commande n'est pas du JSON valide")},
      {"unknown", answer(false, shell::texts::command_not_found("nope"))},
  };
  // Each key names one call the page made and reported under that name.
  for (const auto& [key, expected] : cases) EXPECT_EQ(r[key], expected) << key;
}

TEST_F(ShellWindow, ShellCommandsOutsideTheCapabilityAreRejected) {
  const auto& r = report();
  EXPECT_EQ(r["setTitle"], answer(false, shell::texts::not_allowed("shell:window|set_title")));
  EXPECT_EQ(r["unknownShell"], answer(false, shell::texts::not_allowed("shell:event|bogus")));
  EXPECT_EQ(r["listenNoHandler"],
            answer(false, shell::texts::invalid_args("handler", "shell:event|listen",
                                                     shell::texts::missing_key("handler"))));
}

TEST_F(ShellWindow, NativeEmitsReachSubscribedHandlersOnly) {
  const auto& r = report();
  // Exactly one event: it arrived once for the subscribed handler and not again after unlisten.
  ASSERT_EQ(r["events"].size(), 1u) << r.dump();
  const auto& event = r["events"][0];
  EXPECT_EQ(event["event"], "ping");
  EXPECT_EQ(event["id"], r["eventId"]);
  EXPECT_EQ(event["payload"], (nlohmann::json{{"n", 1}, {"text", "l'été \"x\" \u2028"}}));
  EXPECT_EQ(r["afterUnlisten"], 1) << "an emit after unlisten still arrived";
  EXPECT_EQ(r["pageEmit"], answer(true, nullptr));
  EXPECT_EQ(r["pageEvents"], nlohmann::json::array({nlohmann::json::array({3})}));
}

TEST_F(ShellWindow, ThePolicyHeaderIsEnforced) {
  const auto& r = report();
  EXPECT_EQ(r["fetchAllowed"], answer(true, "served"));
  EXPECT_EQ(r["fetchBlocked"]["ok"], false);
  EXPECT_EQ(r["scriptBlocked"], "failed");
  EXPECT_EQ(r["scriptAllowedOrigin"], "failed");
  EXPECT_EQ(r["externalRan"], false);
  EXPECT_EQ(r["imageAllowed"], "loaded");
  EXPECT_EQ(r["imageBlocked"], "failed");
  EXPECT_EQ(r["imageData"], "loaded");
  EXPECT_EQ(r["inlineRan"], false);
  EXPECT_EQ(r["evalRan"], false);
  // The policy must stop these requests before they leave the view, not just reject their answers.
  EXPECT_EQ(blocked_->hits(), 0) << "a blocked request reached its server";

  // The document's policy, as the violation reports give it.
  ASSERT_FALSE(r["violations"].empty());
  // The policy as the first violation report states it.
  const std::string policy = r["violations"][0]["policy"];
  // Must be the same string as the policy window_app.cpp sets, built from the allowed origin.
  const std::string configured = "default-src 'self'; img-src 'self' data: " + allowed_->origin() +
                                 "; connect-src 'self' ipc: " + "http://ipc.localhost " +
                                 allowed_->origin() + "; style-src 'self' 'unsafe-inline'";
  // Regex metacharacters in the configured text are escaped ("$&" is the matched character), so it
  // matches literally, followed by a script-src the shell adds with one SHA-256 hash, whose base64
  // form is 43 characters plus one "=".
  EXPECT_TRUE(std::regex_match(
      policy,
      std::regex(std::regex_replace(configured, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                 "; script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='")))
      << policy;
}

TEST_F(ShellWindow, OpensAtItsSizeAndKeepsItsMinimum) {
  EXPECT_EQ(report()["size"], nlohmann::json::array({1280, 820}));
  const std::string id =
      run_tool("xdotool search --sync --onlyvisible --name '^Shell Test$' | head -n1");
  ASSERT_FALSE(id.empty());
  const std::string trimmed = id.substr(0, id.find('\n'));
  const std::string hints = run_tool("xwininfo -size -id " + trimmed);
  // xwininfo -size prints the window's size hints, among them the minimum.
  EXPECT_NE(hints.find("minimum size: 1024 by 700"), std::string::npos) << hints;
  auto size = window_size(trimmed);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, (std::pair{1280, 820}));

  // Shrinking below the minimum gives the minimum; growing is free.
  const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> cases = {
      {{600, 400}, {1024, 700}}, {{1500, 650}, {1500, 700}}, {{1300, 900}, {1300, 900}}};
  for (const auto& [asked, expected] : cases) {
    run_tool("xdotool windowsize " + trimmed + " " + std::to_string(asked.first) + " " +
             std::to_string(asked.second));
    std::optional<std::pair<int, int>> now;
    // Polls up to 100 times 50 ms, about five seconds, for the window manager to apply the size;
    // now keeps the last size seen.
    for (int i = 0; i < 100 && (now = window_size(trimmed)) != expected; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(now, expected) << asked.first << "x" << asked.second;
  }
}

constexpr const char* kPage = "corvane://localhost/index.html";

TEST_F(ShellWindow, ThePageNeverLeavesTheWindow) {
  const auto& after = report()["afterLeaving"];
  const std::string page = kPage;
  // Only in-page hash routes were reached, whether set by script or by a link.
  EXPECT_EQ(after["routes"], (nlohmann::json{page + "#/script-route", page + "#/link-route"}));
  EXPECT_EQ(after["bridge"], answer(true, {{"still", "here"}}));
  for (const auto& target : elsewhere_->targets()) {
    EXPECT_FALSE(target.starts_with("/leave-")) << "the page left for " << target;
  }
  // Hosts of the page's scheme that are another origin: a page there would
  // report to the allowed server.
  EXPECT_EQ(report()["foreignPages"].size(), 7u);
  for (const auto& target : allowed_->targets()) {
    EXPECT_FALSE(target.starts_with("/result/leave-")) << "the page left for " << target;
  }
}

// Calls sent straight through the message channel, as no bridge would send
// them: each unreadable one is refused and never dispatched, and the program
// goes on (the page reports after them).
TEST_F(ShellWindow, CallsAreReadWholeAndBounded) {
  // Wraps 0 in depth arrays: nested(2) is [[0]].
  auto nested = [](int depth) {
    nlohmann::json value = 0;
    for (int i = 0; i < depth; ++i) value = nlohmann::json::array({value});
    return value;
  };
  const auto unreadable = answer(false, "appel illisible");
  const std::vector<std::pair<std::string, nlohmann::json>> cases = {
      {"nulAfterCall", unreadable},
      {"badBase64", unreadable},
      {"unpaddedBase64", unreadable},
      {"base64", answer(true, {{"raw", {0, 7}}})},
      {"deepEmit", unreadable},
      {"deepCommand", unreadable},
      {"pastTheBound", unreadable},
      {"atTheBound", answer(true, {{"deep", nested(254)}}).dump()},
      {"loneSurrogateAfterCall", unreadable},
      {"loneSurrogate", unreadable},
  };
  const auto& raw = report()["raw"];
  for (const auto& [key, expected] : cases) EXPECT_EQ(raw[key], expected) << key;
}

// Drags `uri` from a drag source onto the middle of the window, as a user
// would with the mouse; the lines the source printed about the drag.
std::vector<std::string> drag_onto_window(const std::string& uri) {
  Child source({DRAG_SOURCE, uri});
  // The text after "ready " is used as the xdotool coordinates the drag starts from.
  const auto ready = source.line_starting("ready ", 20s);
  if (!ready) return {"no drag source"};
  const std::string from = *ready;
  std::string id = run_tool("xdotool search --sync --onlyvisible --name '^Shell Test$' | head -n1");
  id = id.substr(0, id.find('\n'));
  std::smatch x, y, w, h;
  const std::string geometry = run_tool("xdotool getwindowgeometry --shell " + id);
  static const std::regex re_x(R"(X=(\d+))"), re_y(R"(Y=(\d+))"), re_w(R"(WIDTH=(\d+))"),
      re_h(R"(HEIGHT=(\d+))");
  if (!std::regex_search(geometry, x, re_x) || !std::regex_search(geometry, y, re_y) ||
      !std::regex_search(geometry, w, re_w) || !std::regex_search(geometry, h, re_h)) {
    return {"no window geometry: " + geometry};
  }
  // The middle of the window: X 0 and WIDTH 1280 give 640.
  const int to_x = std::stoi(x[1]) + std::stoi(w[1]) / 2;
  const int to_y = std::stoi(y[1]) + std::stoi(h[1]) / 2;
  const std::string to = std::to_string(to_x) + " " + std::to_string(to_y);
  const std::string near = std::to_string(to_x + 10) + " " + std::to_string(to_y + 10);
  // Press on the source, a small move to start the drag, move onto the middle and then 10 pixels
  // on so the window sees motion over it, and release there.
  run_tool("xdotool mousemove " + from +
           " sleep 0.3 mousedown 1 sleep 0.3 mousemove_relative -- -30 30 sleep 0.3 mousemove " +
           to + " sleep 0.5 mousemove " + near + " sleep 0.5 mouseup 1");
  std::vector<std::string> steps;
  // Collects every line the source prints until "end", or until 20 seconds pass with no line.
  while (steps.empty() || steps.back() != "end") {
    auto line = source.line_starting("", 20s);
    if (!line) break;
    steps.push_back(*line);
  }
  return steps;
}

TEST_F(ShellWindow, DropsOnTheWindowStayWithTheShell) {
  // Made inside home_ so the suite's teardown removes it.
  const fs::path file = home_ / "dropped.txt";
  std::FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs("a dropped file\n", out);
  std::fclose(out);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file", "file://" + file.string()}, {"link", elsewhere_->origin() + "/dropped-link"}};
  for (const auto& [name, uri] : cases) {
    const auto steps = drag_onto_window(uri);
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "end"})) << name;
    // A round trip through the page shows it is still loaded and answering after the drop.
    app_->send("alive");
    const auto alive = app_->line_starting("ALIVE ", 10s);
    ASSERT_TRUE(alive) << name << ": the page is gone";
    const auto state = nlohmann::json::parse(*alive);
    EXPECT_TRUE(state["href"].get<std::string>().starts_with(kPage)) << name << ": " << state;
    // The page itself received no drag events.
    EXPECT_EQ(state["dragEvents"], nlohmann::json::array()) << name;
  }
  // The dropped link was never fetched from its server.
  for (const auto& target : elsewhere_->targets()) EXPECT_NE(target, "/dropped-link");
}

// Pages of other origins, each loaded into the window past its navigation
// rule in turn: a page of the test's server, and the test page's own
// foreign.html under hosts of the page's scheme that are not the embedded
// page's, at the addresses the view gives for them (the page reports those).
TEST_F(ShellWindow, AForeignPageInTheWindowCanCallNothing) {
  // "http" is served by the elsewhere server; every other case is an address the page itself
  // reported.
  const std::vector<std::string> cases = {"http",      "escapedLetter", "escapedHost", "fullWidth",
                                          "upperCase", "trailingDot",   "port",        "user"};
  // A second app with its own home, so the suite's app and its page are not taken elsewhere.
  const fs::path home = home_ / "foreign";
  fs::create_directories(home);
  auto app = start_window_app(home, *allowed_, *blocked_, *elsewhere_);
  const auto own = report_of(*app);
  ASSERT_TRUE(own);
  for (const auto& name : cases) {
    const auto& pages = (*own)["foreignPages"];
    ASSERT_TRUE(name == "http" || pages.contains(name)) << name;
    const std::string page =
        name == "http" ? elsewhere_->origin() + "/foreign.html" : pages[name].get<std::string>();
    // The foreign page reports to home as "/result/<case>?" followed by its percent-encoded JSON
    // result.
    app->send("foreign " + page + "?home=" + allowed_->origin() + "&case=" + name);
    const auto sent = allowed_->wait_for_target("/result/" + name + "?", 30s);
    ASSERT_TRUE(sent) << name << ": the foreign page sent nothing; requests: "
                      << nlohmann::json(allowed_->targets());
    // Everything after the first "?" is the encoded result.
    const auto result = nlohmann::json::parse(percent_decoded(sent->substr(sent->find('?') + 1)));
    EXPECT_EQ(result["shell"], "undefined") << name << ": the bridge script was given to it";
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"echo", "echo"}, {"listen", "shell:event|listen"}};
    for (const auto& [key, command] : calls) {
      // Parsed without exceptions: a reply that is not JSON becomes a discarded value that fails
      // the comparison instead of aborting the test.
      const auto reply = nlohmann::json::parse(result[key].get<std::string>(), nullptr, false);
      EXPECT_EQ(reply, answer(false, shell::texts::not_allowed(command))) << name << ": " << result;
    }
  }
  app->send("close");
  EXPECT_EQ(app->wait_exit(20s), 0);
}

TEST_F(ShellWindow, LocalStorageSurvivesARestart) {
  // The page counts its runs in localStorage, so the first run reports 1.
  EXPECT_EQ(report()["runs"], 1);
  app_->send("close");
  EXPECT_EQ(app_->wait_exit(20s), 0);
  // Started on the same home_, so the second run finds the first run's storage.
  auto again = start_window_app(home_, *allowed_, *blocked_, *elsewhere_);
  auto second = report_of(*again);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)["runs"], 2);
  again->send("close");
  EXPECT_EQ(again->wait_exit(20s), 0);
}

}  // namespace
