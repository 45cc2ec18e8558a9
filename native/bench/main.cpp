// Rendering cost of the program against the floor (a bare GTK + WebKitGTK
// window), in alternated runs on the X display of $DISPLAY (Xvfb).
//   corvane_bench --program <corvane_e2e> --floor <corvane_bench_floor>
//                 --fake <fake_lcu> --ca-dir <dir> --out <dir>
//                 [--runs N] [--starts N] [--idle S] [--busy S]
//                 [--compositing always|never|default]   (the floor's policy)
// A full run measures the start, memory at 5 s and 60 s and CPU over the idle
// minute with no client, then (the program against the fake client) status
// event -> page updated and CPU at 10 events per second. Start-only runs add
// samples of the start figures. Raw samples go to <out>/results-<time>.jsonl.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "page_signals.hpp"
#include "processes.hpp"
#include "report.hpp"
#include "screen.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace bench {
namespace {

// Settings from the command line: runs counts full runs and starts counts start-only runs, each
// made once per subject. latency_samples has no flag. compositing reaches only the floor and is
// not checked here; a value the floor rejects makes it exit with its usage, so its start fails.
struct Options {
  std::string program, floor, fake, ca_dir, out;
  int runs = 2, starts = 4;
  int idle_seconds = 60, busy_seconds = 15, latency_samples = 15;
  std::string compositing = "never";
};

// Table rows in this order. Each key must equal a figure name given to Report::add, including
// those built in record_memory. A figure with no samples is left out.
const std::vector<Figure> kFigures = {
    {"window_mapped", "window mapped", "ms"},
    {"first_paint", "page first paint", "ms"},
    {"panel_shown", "waiting panel shown", "ms"},
    {"event_to_page", "status event -> page updated", "ms"},
    {"rss_5s", "RSS all processes at 5 s", "MiB"},
    {"pss_5s", "PSS all processes at 5 s", "MiB"},
    {"rss_60s", "RSS all processes at 60 s", "MiB"},
    {"pss_60s", "PSS all processes at 60 s", "MiB"},
    {"cpu_idle", "CPU, idle minute", "% core"},
    {"cpu_events", "CPU at 10 events/s", "% core"},
};

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Processes named like the client that the benchmark did not start: a
// program under measurement would find them, and theirs would find ours.
bool foreign_client_running() {
  // Every /proc entry is tried; one without a readable comm file just fails the getline. The
  // prefix match still holds when comm, at most 15 characters, cuts a longer name short.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with("LeagueClientUx")) return true;
  }
  return false;
}

// Runs one subject at a time against the shared Screen and Report. Each start gets an empty home
// under a work folder named after this process's id, so no cache or setting carries over between
// starts.
class Bench {
 public:
  Bench(Options options, Screen& screen, Report& report)
      : options_(std::move(options)), screen_(screen), report_(report) {
    work_ = fs::temp_directory_path() / ("corvane-bench-" + std::to_string(getpid()));
    fs::create_directories(work_);
  }
  ~Bench() {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  // One start of `subject`; with `full`, the rest of a full run too.
  bool run(const std::string& subject, int run, bool full) {
    // This run's own fake client is never seen here, because the previous run's client was stopped
    // when its Child went out of scope.
    wait_for_foreign_clients();
    const fs::path home = work_ / ("home-" + subject + "-" + std::to_string(run));
    fs::create_directories(home);
    // putenv in the child adds these over the inherited environment, so DISPLAY still reaches the
    // subject.
    const std::vector<std::string> environment = {"HOME=" + home.string(),
                                                  "XDG_DATA_HOME=" + (home / "data").string(),
                                                  "XDG_CACHE_HOME=" + (home / "cache").string(),
                                                  "XDG_CONFIG_HOME=" + (home / "config").string()};
    const bool is_floor = subject == "floor";
    std::vector<std::string> argv{is_floor ? options_.floor : options_.program};
    if (is_floor) argv.push_back("--compositing=" + options_.compositing);

    // Drops map events queued from earlier windows, so wait_for_map only sees windows mapped from
    // now on.
    screen_.drain();
    const auto started = Clock::now();
    // Output goes to <work>/<subject>.out, truncated at each start, and fail() shows it. The
    // executable path is also used as the process name.
    Child child(argv, argv[0], environment, (work_ / (subject + ".out")).string(), "");
    const auto window = measure_start(subject, run, child, started);
    if (!window) return false;
    // A start-only run ends here; destroying child stops its whole tree.
    if (!full) return true;
    measure_idle(subject, run, child, started);

    // Events: the program's come from the fake client, the floor's on stdin.
    std::unique_ptr<Child> client;
    // Odd and even event numbers give different text, so each event differs from the one before
    // and changes the page.
    std::function<bool(int)> send;
    if (is_floor) {
      send = [&child](int n) {
        return child.send(n % 2 ? "Recherche de partie" : "Dans un lobby");
      };
    } else {
      client = start_client();
      if (!client) return fail(subject, "the fake client did not start");
      if (!wait_connected(*window)) return fail(subject, "the program never showed the client");
      send = [&client](int n) {
        return client->send(phase_event(n % 2 ? "Matchmaking" : "Lobby"));
      };
    }
    if (!measure_latency(subject, run, *window, send)) {
      return fail(subject, "its page did not change on an event");
    }
    measure_busy(subject, run, child, send);
    return true;
  }

 private:
  // One JSON line that tells the fake client, on its stdin, to push an Update on the
  // gameflow-phase topic with `phase` as data.
  static std::string phase_event(const char* phase) {
    return nlohmann::json{{"cmd", "event"},
                          {"topic", "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"},
                          {"uri", "/lol-gameflow/v1/gameflow-phase"},
                          {"eventType", "Update"},
                          {"data", phase}}
        .dump();
  }

  // Window mapped, first paint and panel shown, counted from `started`.
  std::optional<MappedWindow> measure_start(const std::string& subject, int run, const Child& child,
                                            Clock::time_point started) {
    // The match is made by _NET_WM_PID, so the window must belong to the child itself. This
    // deadline and the loop's deadline are both 30 s after started.
    auto window = screen_.wait_for_map(child.pid(), started + 30s);
    if (!window) {
      fail(subject, "its window was never mapped");
      return std::nullopt;
    }
    report_.add(subject, run, "window_mapped", milliseconds(window->mapped_at - started));

    const Rect band = middle_band(window->width, window->height);
    bool painted = false;
    // Polls every 2 ms. panel_shown includes page_painted, so a capture that shows both records
    // first_paint and panel_shown at the same time.
    while (Clock::now() - started < 30s) {
      const auto image = screen_.capture(window->id, band);
      const auto seen = Clock::now();
      if (image && !painted && page_painted(*image)) {
        painted = true;
        report_.add(subject, run, "first_paint", milliseconds(seen - started));
      }
      if (image && panel_shown(*image)) {
        report_.add(subject, run, "panel_shown", milliseconds(seen - started));
        return window;
      }
      std::this_thread::sleep_for(2ms);
    }
    fail(subject, "the page never showed its panel");
    return std::nullopt;
  }

  // Memory at 5 s and 60 s, CPU over the idle window from 5 s on.
  void measure_idle(const std::string& subject, int run, const Child& child,
                    Clock::time_point started) {
    const auto idle_start = started + 5s;
    std::this_thread::sleep_until(idle_start);
    record_memory(subject, run, child.pid(), "5s");
    const double cpu_before = cpu_seconds_of(process_tree(child.pid()));
    const auto idle_end = idle_start + std::chrono::seconds(options_.idle_seconds);
    // The 60 s memory needs an idle window that reaches 60 s. The default window ends at 65 s and
    // records it; --idle 30 ends at 35 s, so rss_60s and pss_60s get no sample.
    if (idle_end >= started + 60s) {
      std::this_thread::sleep_until(started + 60s);
      record_memory(subject, run, child.pid(), "60s");
    }
    std::this_thread::sleep_until(idle_end);
    // Reads the tree again so processes started meanwhile are counted. The figure is a percentage
    // of one core: 3 CPU seconds over 60 s gives 5.
    const double used = cpu_seconds_of(process_tree(child.pid())) - cpu_before;
    report_.add(subject, run, "cpu_idle", 100 * used / options_.idle_seconds);
  }

  // CPU while 10 events a second arrive.
  void measure_busy(const std::string& subject, int run, const Child& child,
                    const std::function<bool(int)>& send) {
    const auto tree = process_tree(child.pid());
    const double cpu_before = cpu_seconds_of(tree);
    const auto busy_start = Clock::now();
    // With 15 busy seconds this sends 150 events. Sleeping to absolute times keeps send's own time
    // from stretching the interval; 1.5 CPU seconds over 15 s records 10.
    for (int n = 0; n < options_.busy_seconds * 10; ++n) {
      send(n);
      std::this_thread::sleep_until(busy_start + (n + 1) * 100ms);
    }
    const double used = cpu_seconds_of(tree) - cpu_before;
    report_.add(subject, run, "cpu_events", 100 * used / options_.busy_seconds);
  }

  // Says what went wrong, with the end of what the subject printed.
  bool fail(const std::string& subject, const char* what) {
    // Keeps the last 2000 characters. Returning false lets callers write return fail(...).
    std::ifstream file(work_ / (subject + ".out"));
    std::string output((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (output.size() > 2000) output.erase(0, output.size() - 2000);
    std::fprintf(stderr, "%s: %s; its output:\n%s\n", subject.c_str(), what, output.c_str());
    return false;
  }

  void wait_for_foreign_clients() {
    for (int i = 0; foreign_client_running(); ++i) {
      if (i == 0) std::fprintf(stderr, "waiting for another League client process to end\n");
      std::this_thread::sleep_for(1s);
    }
  }

  void record_memory(const std::string& subject, int run, pid_t pid, const std::string& when) {
    const Memory memory = memory_of(process_tree(pid));
    report_.add(subject, run, "rss_" + when, memory.rss_mib);
    report_.add(subject, run, "pss_" + when, memory.pss_mib);
  }

  // The fake client as "LeagueClientUx.exe" on a free port.
  std::unique_ptr<Child> start_client() {
    // The copy carries the client's executable name, so the program and foreign_client_running
    // both see it as the client. routes.json gives canned replies for three GET paths.
    const fs::path folder = work_ / "client";
    fs::create_directories(folder);
    const fs::path copy = folder / "LeagueClientUx.exe";
    fs::copy_file(options_.fake, copy, fs::copy_options::overwrite_existing);
    const fs::path routes = folder / "routes.json";
    std::ofstream(routes) << R"([
      {"method":"GET","path":"/lol-gameflow/v1/gameflow-phase","status":200,"json":"Lobby"},
      {"method":"GET","path":"/lol-summoner/v1/current-summoner","status":200,
       "json":{"puuid":"bench","gameName":"Corvane","tagLine":"EUW","summonerLevel":123,
               "profileIconId":29,"summonerId":42}},
      {"method":"GET","path":"/lol-champ-select/v1/session","status":404,
       "json":{"message":"No active delegate"}}])";
    std::mt19937 random(std::random_device{}());
    // Each of up to ten attempts waits at most 5 s (50 × 100 ms) for "ready":true and leaves early
    // when the client exits. A failed attempt's client is stopped as its unique_ptr leaves scope.
    // Each new Child truncates the output file, so an older line is never read.
    for (int attempt = 0; attempt < 10; ++attempt) {
      // Below the range the system hands out to other sockets.
      const int port = 20000 + static_cast<int>(random() % 12000);
      const fs::path output = folder / "client.out";
      auto client = std::make_unique<Child>(
          std::vector<std::string>{copy.string(), "--app-port=" + std::to_string(port),
                                   "--remoting-auth-token=bench-token",
                                   "--ca-dir=" + options_.ca_dir, "--script=" + routes.string()},
          "LeagueClientUx.exe", std::vector<std::string>{}, output.string(), folder.string());
      for (int i = 0; i < 50 && client->running(); ++i) {
        std::ifstream file(output);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (text.find("\"ready\":true") != std::string::npos) return client;
        std::this_thread::sleep_for(100ms);
      }
    }
    return nullptr;
  }

  // The pill turns green, then the page settles.
  bool wait_connected(const MappedWindow& window) {
    // One 30 s deadline covers both the green pill and the settling.
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline) {
      auto corner = screen_.capture(window.id, pill_corner(window.width));
      if (corner && pill_green(*corner)) return wait_still(window, deadline);
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // Returns true once two whole-window captures taken 1 s apart are equal, so a running animation
  // keeps it waiting until the deadline.
  bool wait_still(const MappedWindow& window, Clock::time_point deadline) {
    const Rect whole{0, 0, window.width, window.height};
    auto last = screen_.capture(window.id, whole);
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(1s);
      auto now = screen_.capture(window.id, whole);
      if (now && last && *now == *last) return true;
      last = std::move(now);
    }
    return false;
  }

  // Finds the area an event changes, then times events until it changes.
  bool measure_latency(const std::string& subject, int run, const MappedWindow& window,
                       const std::function<bool(int)>& send) {
    // Event 1 only finds the area an event changes, from whole-window captures before it and 1 s
    // after it. The timed events then capture just that smaller area. If nothing changes, the run
    // fails.
    const Rect whole{0, 0, window.width, window.height};
    auto before = screen_.capture(window.id, whole);
    send(1);
    std::this_thread::sleep_for(1s);
    auto after = screen_.capture(window.id, whole);
    if (!before || !after) return false;
    const auto area = changed_area(*before, *after);
    if (!area) return false;
    // Events 2 to latency_samples + 1 (15 by default) keep the odd/even alternation. The 200 ms
    // pause lets the last change settle before the baseline is taken.
    for (int n = 2; n < options_.latency_samples + 2; ++n) {
      std::this_thread::sleep_for(200ms);
      const auto base = screen_.capture(window.id, *area);
      if (!base) return false;
      send(n);
      const auto sent = Clock::now();
      // Polls every 0.5 ms; no change within 2 s fails the whole measurement.
      for (;;) {
        const auto image = screen_.capture(window.id, *area);
        const auto seen = Clock::now();
        if (image && *image != *base) {
          report_.add(subject, run, "event_to_page", milliseconds(seen - sent));
          break;
        }
        if (seen - sent > 2s) return false;
        std::this_thread::sleep_for(500us);
      }
    }
    return true;
  }

  // Both are references: main creates the screen and report before the Bench and keeps them alive
  // past it.
  Options options_;
  Screen& screen_;
  Report& report_;
  fs::path work_;
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  std::map<std::string, std::string*> texts = {
      {"--program", &options.program}, {"--floor", &options.floor},
      {"--fake", &options.fake},       {"--ca-dir", &options.ca_dir},
      {"--out", &options.out},         {"--compositing", &options.compositing}};
  std::map<std::string, int*> numbers = {{"--runs", &options.runs},
                                         {"--starts", &options.starts},
                                         {"--idle", &options.idle_seconds},
                                         {"--busy", &options.busy_seconds}};
  // Arguments come in name/value pairs; an unknown name rejects the whole command line.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (auto text = texts.find(argv[i]); text != texts.end()) {
      *text->second = argv[i + 1];
    } else if (auto number = numbers.find(argv[i]); number != numbers.end()) {
      *number->second = std::stoi(argv[i + 1]);
    } else {
      return std::nullopt;
    }
  }
  // An even argc leaves a flag without its value: argc 4 means three arguments, one of them
  // unpaired. Idle and busy must be at least 1 because CPU time is divided by them.
  if (argc % 2 == 0 || options.program.empty() || options.floor.empty() || options.fake.empty() ||
      options.ca_dir.empty() || options.out.empty() || options.idle_seconds < 1 ||
      options.busy_seconds < 1) {
    return std::nullopt;
  }
  // The fake client runs in a folder of its own.
  for (auto* path :
       {&options.program, &options.floor, &options.fake, &options.ca_dir, &options.out})
    *path = fs::absolute(*path).string();
  return options;
}

std::string timestamp() {
  char text[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", std::localtime(&now));
  return text;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  auto options = bench::parse(argc, argv);
  if (!options) {
    std::fprintf(
        stderr,
        "usage: corvane_bench --program P --floor F --fake F --ca-dir D --out D "
        "[--runs N] [--starts N] [--idle S] [--busy S] [--compositing always|never|default]\n");
    return 2;
  }
  // With SIGPIPE ignored, writing to the stdin of an exited child makes send return false instead
  // of ending the benchmark.
  signal(SIGPIPE, SIG_IGN);
  auto screen = bench::Screen::open();
  if (!screen) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  fs::create_directories(options->out);
  const std::string stamp = bench::timestamp();
  const fs::path raw = fs::path(options->out) / ("results-" + stamp + ".jsonl");
  // The raw file's first line holds the settings; Report::add appends one line per sample.
  std::ofstream(raw) << nlohmann::json{{"runs", options->runs},
                                       {"starts", options->starts},
                                       {"idle_seconds", options->idle_seconds},
                                       {"busy_seconds", options->busy_seconds},
                                       {"floor_compositing", options->compositing}}
                            .dump()
                     << "\n";
  bench::Report report(raw.string());
  bench::Bench bench(*options, *screen, report);

  bool ok = true;
  // One counter runs across both loops, so every start gets its own home. With 2 runs and 4
  // starts, full runs are 0 and 1 and starts are 2 to 5.
  int run = 0;
  for (int i = 0; i < options->runs; ++i, ++run) {
    std::fprintf(stderr, "full run %d of %d\n", i + 1, options->runs);
    // Alternated, each going first in turn.
    for (const char* subject :
         i % 2 ? std::vector{"floor", "corvane"} : std::vector{"corvane", "floor"}) {
      // run is called before && so a failure skips no later run, and ok stays false once any run
      // fails.
      ok = bench.run(subject, run, true) && ok;
    }
  }
  for (int i = 0; i < options->starts; ++i, ++run) {
    std::fprintf(stderr, "start %d of %d\n", i + 1, options->starts);
    for (const char* subject :
         i % 2 ? std::vector{"floor", "corvane"} : std::vector{"corvane", "floor"}) {
      ok = bench.run(subject, run, false) && ok;
    }
  }
  const std::string table = report.table(bench::kFigures);
  std::printf("%s", table.c_str());
  std::ofstream(fs::path(options->out) / ("table-" + stamp + ".txt")) << table;
  std::printf("raw samples: %s\n", raw.c_str());
  return ok ? 0 : 1;
}
