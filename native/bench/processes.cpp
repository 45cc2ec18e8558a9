/*
 * Reads /proc to follow a started child. process_tree walks parent links down from a root pid, and
 * memory_of and cpu_seconds_of sum smaps_rollup and stat figures over such a list. Child forks a
 * process into its own group, with a pipe on its stdin and a file for its output. stop ends the
 * group and the tree read just before. A process that exits between reading the tree and taking
 * the sums adds nothing.
 */
#include "processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace bench {

namespace {

// Fields of /proc/<pid>/stat after the command name.
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name may hold spaces or parentheses, so the last ')' ends it. The +2 skips ") ",
  // leaving the state as fields[0], the parent id as fields[1], and utime and stime as fields[11]
  // and fields[12].
  const auto end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return {};
  std::istringstream rest(text.substr(end_of_name + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

std::vector<pid_t> process_tree(pid_t pid) {
  std::multimap<pid_t, pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t child = std::stoi(name);
    const auto fields = stat_fields(child);
    if (fields.size() > 1) children.emplace(std::stoi(fields[1]), child);
  }
  // Breadth first: tree grows while it is walked, with each pid appending its children.
  std::vector<pid_t> tree{pid};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  return tree;
}

Memory memory_of(const std::vector<pid_t>& pids) {
  Memory total;
  for (pid_t pid : pids) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(file, line);) {
      std::istringstream fields(line);
      std::string key;
      double kib = 0;
      if (!(fields >> key >> kib)) continue;
      // smaps_rollup lines read like "Rss: 2048 kB", so 2048 KiB adds 2 MiB.
      if (key == "Rss:") total.rss_mib += kib / 1024;
      if (key == "Pss:") total.pss_mib += kib / 1024;
    }
  }
  return total;
}

double cpu_seconds_of(const std::vector<pid_t>& pids) {
  const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  for (pid_t pid : pids) {
    const auto fields = stat_fields(pid);
    if (fields.size() > 12)
      total += (std::stod(fields[11]) + std::stod(fields[12])) / ticks_per_second;
  }
  return total;
}

Child::Child(const std::vector<std::string>& argv, const std::string& name,
             const std::vector<std::string>& environment, const std::string& output,
             const std::string& directory) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Putting the child in its own group lets kill(-pid_) in stop reach it and whatever inherits
    // the group.
    setpgid(0, 0);
    dup2(pipe_fds[0], 0);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    if (out > 2) close(out);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    for (const auto& variable : environment) putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> args;
    args.push_back(const_cast<char*>(name.c_str()));
    for (std::size_t i = 1; i < argv.size(); ++i)
      args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    execv(argv[0].c_str(), args.data());
    _exit(127);
  }
  close(pipe_fds[0]);
  input_ = pipe_fds[1];
}

Child::~Child() {
  stop();
}

bool Child::running() const {
  // Once the child is reaped, waitpid fails, so running stays false.
  return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

bool Child::send(const std::string& line) const {
  const std::string text = line + "\n";
  return input_ >= 0 &&
         write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void Child::stop() {
  if (pid_ <= 0) return;
  const auto tree = process_tree(pid_);
  // Signals both the group and the tree read beforehand, which also covers descendants that left
  // the group. SIGTERM gets up to 1 s (50 × 20 ms) before SIGKILL, and the final waitpid reaps the
  // child.
  kill(-pid_, SIGTERM);
  for (pid_t pid : tree) kill(pid, SIGTERM);
  for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(-pid_, SIGKILL);
  for (pid_t pid : tree) kill(pid, SIGKILL);
  waitpid(pid_, nullptr, 0);
  if (input_ >= 0) close(input_);
  pid_ = -1;
  input_ = -1;
}

}  // namespace bench
