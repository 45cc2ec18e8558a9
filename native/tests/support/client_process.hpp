// Starts a real process under a League client's name ("LeagueClientUx.exe",
// "LEAGUECLIENTUX.EXE", ...) for tests: the program is copied into a folder
// under that name and run from there with argv[0] set to the name, so the
// process table shows it like a client. The process is killed and reaped when
// its handle goes away.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "models/result.hpp"

namespace corvane::testing {

// A small program that ignores its arguments and waits until it is killed.
std::filesystem::path idle_program();

struct ClientProcessSpec {
  // The folder the copy is placed in (created when missing); also the
  // process's working directory.
  std::filesystem::path folder;
  // File name of the copy, and argv[0] unless `argv0` is given.
  std::string name = "LeagueClientUx.exe";
  // Arguments after argv[0], passed unchanged.
  std::vector<std::string> args;
  // What to run; by default the idle program. Any executable works, for
  // example the fake League client.
  std::filesystem::path program = idle_program();
  // argv[0] when it should differ from `name`, e.g. a Windows-style path
  // "C:\\Riot Games\\League of Legends\\LeagueClientUx.exe".
  std::optional<std::string> argv0;
};

class ClientProcess {
 public:
  // Returns once the program runs (its exec has succeeded), so the process
  // table already shows the new name and arguments.
  static Result<ClientProcess> start(const ClientProcessSpec& spec);

  ClientProcess(ClientProcess&& other) noexcept;
  ClientProcess& operator=(ClientProcess&& other) noexcept;
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;
  ~ClientProcess();

  pid_t pid() const { return pid_; }
  // Where the copy lies.
  const std::filesystem::path& executable() const { return executable_; }

  // Kills (SIGKILL) and reaps the process now; nothing when already stopped.
  void stop();

 private:
  ClientProcess(pid_t pid, std::filesystem::path executable)
      : pid_(pid), executable_(std::move(executable)) {}

  pid_t pid_ = -1;
  std::filesystem::path executable_;
};

// A fresh folder under the system's temporary folder, removed with all its
// contents when the handle goes away.
class TempFolder {
 public:
  static Result<TempFolder> create(const std::string& prefix = "corvane-test");

  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&& other) noexcept;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempFolder(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();

  std::filesystem::path path_;
};

}  // namespace corvane::testing
