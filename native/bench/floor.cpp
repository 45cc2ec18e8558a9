// The benchmark's floor: the least a GTK window with a WebKitGTK view costs.
// One window of the program's size showing a dark page with one line of
// white text (what the benchmark looks for as "panel shown") and one line
// that each line read on stdin replaces (the benchmark's "event").
//   corvane_bench_floor --compositing=always|never|default   (the web view's
//   hardware-acceleration policy, given the same as the program's; default:
//   left unset)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace {

constexpr const char* kPage = R"(<!doctype html>
<html><body style="margin:0;background:#0b0f17;color:#fff;font:16px sans-serif;text-align:center">
<p style="margin-top:160px">Floor</p><p id="line" style="color:#d4a64a">Lobby</p>
</body></html>)";

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer view_ptr) {
  auto* view = static_cast<WebKitWebView*>(view_ptr);
  gchar* line = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  std::string text(line, length);
  g_free(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::string script =
      "document.getElementById('line').textContent=" + nlohmann::json(text).dump() + ";";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string choice = argc == 2 ? argv[1] : "";
  if (choice != "--compositing=always" && choice != "--compositing=never" &&
      choice != "--compositing=default") {
    std::fprintf(stderr, "usage: corvane_bench_floor --compositing=always|never|default\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);

  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  if (choice != "--compositing=default") {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(view), choice == "--compositing=always"
                                                ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, kPage, nullptr);

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), &on_stdin, view);
  gtk_main();
  g_io_channel_unref(input);
  return 0;
}
