// A drag source for the window tests: a small window at the top right of the
// screen whose whole area can be dragged, offering one address the way a file
// manager offers a file or a browser a link (as a URI list and as text).
//   drag_source <uri>
// Prints "ready <x> <y>" (the centre of its window on the screen) once shown,
// then a line for each step of a drag: "begin", "failed <GtkDragResult>" when
// the drag found no taker, "end". Ends two seconds after the drag, or after
// two minutes without one.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

constexpr int kSize = 160;
constexpr int kMargin = 20;
enum Target : guint { kUriList, kText };

gboolean on_mapped(GtkWidget* window, GdkEvent*, gpointer) {
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
  std::printf("ready %d %d\n", x + kSize / 2, y + kSize / 2);
  std::fflush(stdout);
  return FALSE;
}

void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
                 gpointer uri) {
  if (info == kUriList) {
    gchar* uris[] = {static_cast<gchar*>(uri), nullptr};
    gtk_selection_data_set_uris(data, uris);
  } else {
    gtk_selection_data_set_text(data, static_cast<const gchar*>(uri), -1);
  }
}

void on_begin(GtkWidget*, GdkDragContext*, gpointer) {
  std::printf("begin\n");
  std::fflush(stdout);
}

gboolean on_failed(GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer) {
  std::printf("failed %d\n", static_cast<int>(result));
  std::fflush(stdout);
  return FALSE;
}

void on_end(GtkWidget*, GdkDragContext*, gpointer) {
  std::printf("end\n");
  std::fflush(stdout);
  g_timeout_add_seconds(
      2,
      [](gpointer) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv) || argc != 2) {
    std::fprintf(stderr, "usage: drag_source <uri> (with a display)\n");
    return 2;
  }
  GdkRectangle screen{};
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Drag Source");
  gtk_window_set_default_size(GTK_WINDOW(window), kSize, kSize);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_move(GTK_WINDOW(window), screen.x + screen.width - kSize - kMargin,
                  screen.y + kMargin);

  GtkWidget* area = gtk_event_box_new();
  gtk_widget_set_size_request(area, kSize, kSize);
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, nullptr, 0,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, kUriList);
  gtk_target_list_add_text_targets(targets, kText);
  gtk_drag_source_set_target_list(area, targets);
  gtk_target_list_unref(targets);

  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_data_get), argv[1]);
  g_signal_connect(area, "drag-begin", G_CALLBACK(on_begin), nullptr);
  g_signal_connect(area, "drag-failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_end), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_timeout_add_seconds(
      120,
      [](gpointer) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
