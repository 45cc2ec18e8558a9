// The X display as the benchmark sees it: when a process's window is mapped,
// and what a part of that window shows.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Pixels as 0xRRGGBB, row after row.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool operator==(const Image&) const = default;
};

struct MappedWindow {
  Window id = 0;
  int width = 0, height = 0;
  Clock::time_point mapped_at;
};

class Screen {
 public:
  // Opens the display of $DISPLAY and starts watching top-level windows;
  // nothing when there is no display.
  static std::unique_ptr<Screen> open();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Forgets the windows mapped so far.
  void drain();
  // The first top-level window of `pid` at least 800 px wide that is mapped
  // from now on, with the time its map was seen.
  std::optional<MappedWindow> wait_for_map(pid_t pid, Clock::time_point deadline);
  // What `area` of `window` shows now; nothing when it cannot be read.
  std::optional<Image> capture(Window window, Rect area);

 private:
  explicit Screen(Display* display);
  std::optional<pid_t> window_pid(Window window);

  Display* display_;
  Atom pid_atom_;
};

}  // namespace bench
