// A small program built with the shell for the window tests: serves the test
// page, answers a few commands and prints the page's report on stdout.
// Usage: shell_window_app <allowed-origin> <blocked-origin> <elsewhere-origin>
// Lines on stdin: "close" closes the window; "alive" emits the event "alive",
// to which the page answers with the command "alive", printed as a line
// "ALIVE <args>"; "foreign <uri>" loads that page into the window past its
// navigation rule.
#include <utility>

#include <gtk/gtk.h>

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "embedded_files.hpp"
#include "shell/shell.hpp"
#include "shell/testing.hpp"

namespace {

// Filled in by the setup hook before the stdin watch is added, so on_stdin always finds it set.
std::optional<shell::AppHandle> app_handle;  // set by the setup hook

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* read = nullptr;
  // Reads one line each time stdin is readable or hung up; at end of file nothing is read and the
  // line is empty.
  const auto status = g_io_channel_read_line(channel, &read, nullptr, nullptr, nullptr);
  std::string line = read ? read : "";
  g_free(read);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line == "alive") {
    app_handle->emit("alive", "null");
  } else if (line.starts_with("foreign ")) {
    // Skips the eight characters of "foreign " to keep only the address.
    shell::testing::load_foreign_page(*app_handle, line.substr(8));
  }
  // stdin reaching its end is handled like "close"; closing every toplevel ends the run, and
  // removing the source stops further reads.
  if (line == "close" || status == G_IO_STATUS_EOF) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) gtk_window_close(GTK_WINDOW(w->data));
    g_list_free(windows);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 when the three origins are not all given.
  if (argc < 4) return 2;
  const std::string allowed = argv[1];
  const std::string blocked = argv[2];
  const std::string elsewhere = argv[3];

  shell::Context context;
  context.identity = {"Shell Test", "0.1.0", "app.test.shell", "test", "corvane-shell-test"};
  // The tests expect the window to open at 1280 by 820 and keep a minimum of 1024 by 700.
  context.window = {"main", "index.html", "Shell Test", 1280, 820, 1024, 700};
  // window.test.cpp rebuilds this same string to check the policy named in violation reports.
  context.content_security_policy = "default-src 'self'; img-src 'self' data: " + allowed +
                                    "; connect-src 'self' ipc: http://ipc.localhost " + allowed +
                                    "; style-src 'self' 'unsafe-inline'";
  // Only these three shell commands are granted, so others such as shell:window|set_title are
  // refused as not allowed.
  context.capability = {
      {"main"}, true, {"shell:event|listen", "shell:event|unlisten", "shell:event|emit"}};
  context.files = embedded_files();

  shell::Builder builder;
  builder.setup([](shell::AppHandle& app) {
    app_handle = app;
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP), on_stdin, nullptr);
    // The watch holds its own reference to the channel, so this one can be dropped.
    g_io_channel_unref(in);
  });
  // Returning false leaves the command unhandled, which the page receives as command not found.
  builder.invoke_handler([allowed, blocked, elsewhere](shell::Invocation& call) {
    // The payload is either JSON or raw bytes; args is null for bytes.
    const auto* args = std::get_if<nlohmann::json>(&call.payload);
    if (call.command == "config") {
      call.responder.resolve(
          nlohmann::json{{"allowed", allowed}, {"blocked", blocked}, {"elsewhere", elsewhere}}
              .dump());
    } else if (call.command == "echo") {
      if (args) {
        call.responder.resolve(args->dump());
      } else {
        // Bytes come back as a JSON list of numbers: bytes 0, 255 and 7 give {"raw":[0,255,7]}.
        const auto& bytes = std::get<std::vector<std::uint8_t>>(call.payload);
        call.responder.resolve(nlohmann::json{{"raw", bytes}}.dump());
      }
    } else if (call.command == "fail") {
      call.responder.reject_message("raté");
    } else if (call.command == "drop") {
      // Handled, but never answered.
    } else if (call.command == "bad_answer") {
      call.responder.resolve("{not json");
    } else if (call.command == "nul_answer") {
      using namespace std::string_literals;
      // The "s" literal keeps the NUL and the second object in the answer, which the page then
      // receives as not valid JSON.
      call.responder.resolve("{\"a\":1}\0{\"b\":2}"s);
    } else if (call.command == "later" || call.command == "emit") {
      // The invocation is handed to a coroutine on the runtime and answered about 20 ms later,
      // after the handler has already returned true.
      call.app.runtime().spawn([](shell::Invocation call) -> boost::asio::awaitable<void> {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
        timer.expires_after(std::chrono::milliseconds(20));
        co_await timer.async_wait(boost::asio::use_awaitable);
        if (call.command == "emit") {
          const auto& args = std::get<nlohmann::json>(call.payload);
          const bool sent =
              call.app.emit(args.at("event").get<std::string>(), args.at("payload").dump());
          // The result of emit is returned to the page as a JSON boolean.
          call.responder.resolve(sent ? "true" : "false");
        } else {
          call.responder.resolve(R"("from a worker")");
        }
      }(call));
    } else if (call.command == "report" || call.command == "alive") {
      // std::endl flushes, so the test reading the pipe sees the line at once.
      std::cout << (call.command == "report" ? "REPORT " : "ALIVE ")
                << (args ? args->dump() : "null") << std::endl;
      call.responder.resolve("null");
    } else {
      return false;
    }
    return true;
  });
  auto built = builder.build(std::move(context));
  // build gives either an error text or the app.
  if (auto* error = std::get_if<std::string>(&built)) {
    std::cerr << "build failed: " << *error << "\n";
    return 101;
  }
  std::get<shell::App>(built).run();
}
