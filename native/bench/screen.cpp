/*
 * Watches the X display for top-level windows being mapped and grabs pixels from them. open
 * connects and asks for SubstructureNotify on the root, so map events of the root's children queue
 * up. drain discards the events already queued, wait_for_map reads on until a window belongs to
 * the wanted pid, and capture turns a window area into an Image of 24-bit pixels.
 */
#include "screen.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace bench {

namespace {
// Windows come and go while they are looked at; a request about a window that
// is gone only fails that request.
int ignore_x_errors(Display*, XErrorEvent*) {
  return 0;
}
}  // namespace

std::unique_ptr<Screen> Screen::open() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  // Replaces Xlib's default handler, which would exit the process on an error.
  XSetErrorHandler(&ignore_x_errors);
  return std::unique_ptr<Screen>(new Screen(display));
}

Screen::Screen(Display* display)
    : display_(display), pid_atom_(XInternAtom(display, "_NET_WM_PID", False)) {
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XFlush(display_);
}

Screen::~Screen() {
  XCloseDisplay(display_);
}

// Calls XSync first so every event the server has sent is queued before the queue is emptied.
void Screen::drain() {
  XSync(display_, False);
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

std::optional<pid_t> Screen::window_pid(Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      !data) {
    return std::nullopt;
  }
  std::optional<pid_t> pid;
  // With format 32, Xlib returns each item as a long, whatever the size of long.
  if (format == 32 && count == 1) pid = static_cast<pid_t>(*reinterpret_cast<long*>(data));
  XFree(data);
  return pid;
}

std::optional<MappedWindow> Screen::wait_for_map(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != MapNotify) continue;
      const auto seen = Clock::now();
      const Window window = event.xmap.window;
      XWindowAttributes attributes;
      // Windows narrower than 800 pixels are passed over, so a small window mapped by the same
      // process is not taken for the main one.
      if (!XGetWindowAttributes(display_, window, &attributes) || attributes.width < 800) continue;
      if (window_pid(window) != pid) continue;
      return MappedWindow{window, attributes.width, attributes.height, seen};
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Sleeps until the connection has input or the deadline passes, then reads the queue again.
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

std::optional<Image> Screen::capture(Window window, Rect area) {
  XImage* shot = XGetImage(display_, window, area.x, area.y, static_cast<unsigned>(area.width),
                           static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (!shot) return std::nullopt;
  Image image{area.width, area.height, {}};
  image.pixels.reserve(static_cast<std::size_t>(area.width) *
                       static_cast<std::size_t>(area.height));
  // 32-bit little-endian images are read as words straight from the rows; others go through
  // XGetPixel. The top byte is masked off either way.
  const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst;
  for (int y = 0; y < area.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(shot->data + y * shot->bytes_per_line);
    for (int x = 0; x < area.width; ++x) {
      const auto pixel = direct ? row[x] : static_cast<std::uint32_t>(XGetPixel(shot, x, y));
      image.pixels.push_back(pixel & 0xffffff);
    }
  }
  XDestroyImage(shot);
  return image;
}

}  // namespace bench
