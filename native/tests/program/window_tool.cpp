// Small X11 helper for the program's window tests:
//   window_tool find <title> <timeout-seconds>   prints "<id> <width> <height>" of
//                                                the first top-level window with
//                                                that title
//   window_tool close <id>                       asks the window to close, as a
//                                                window manager would
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

bool is_viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The first viewable window with that title (toolkits also keep hidden
// windows titled like the application).
std::optional<Window> find_titled(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match && is_viewable(display, window)) return window;
  }
  Window root_return = 0;
  Window parent_return = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root_return, &parent_return, &children, &count)) {
    return std::nullopt;
  }
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) found = find_titled(display, children[i], title);
  if (children) XFree(children);
  return found;
}

int find(Display* display, const std::string& title, double timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(timeout_seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto window = find_titled(display, DefaultRootWindow(display), title)) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, *window, &attributes)) {
        std::printf("%lu %d %d\n", *window, attributes.width, attributes.height);
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "no window titled \"%s\"\n", title.c_str());
  return 1;
}

int close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  return 0;
}

// Windows come and go while the tree is walked (a toolkit's short-lived
// helper windows): a request about a window that is gone is no reason to stop.
int ignore_x_errors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_errors);
  int status = 2;
  if (argc == 4 && std::strcmp(argv[1], "find") == 0) {
    status = find(display, argv[2], std::atof(argv[3]));
  } else if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    status = close(display, std::strtoul(argv[2], nullptr, 0));
  } else {
    std::fprintf(stderr, "usage: window_tool find <title> <seconds> | close <id>\n");
  }
  XCloseDisplay(display);
  return status;
}
