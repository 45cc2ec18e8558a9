// Processes as /proc shows them: a child started by the benchmark, the tree
// under it (the program and WebKit's processes), their memory and CPU time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace bench {

// `pid` and every process below it.
std::vector<pid_t> process_tree(pid_t pid);

struct Memory {
  double rss_mib = 0, pss_mib = 0;
};
// Resident and proportional set sizes, summed over `pids`.
Memory memory_of(const std::vector<pid_t>& pids);

// User plus system CPU seconds used so far, summed over `pids`.
double cpu_seconds_of(const std::vector<pid_t>& pids);

// A started process in a process group of its own, its stdin a pipe the
// benchmark writes to and its stdout and stderr going to `output`.
class Child {
 public:
  // `argv[0]` is the file run; `name` is the process name it is given.
  Child(const std::vector<std::string>& argv, const std::string& name,
        const std::vector<std::string>& environment, const std::string& output,
        const std::string& directory);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const;
  // Writes one line to its stdin.
  bool send(const std::string& line) const;
  // Ends it and everything below it.
  void stop();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

}  // namespace bench
