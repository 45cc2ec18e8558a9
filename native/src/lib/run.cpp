/*
 * Starts the program. It registers the setup step and the command handler, creates the generated
 * application context on a separate thread with an 8 MiB stack, then builds the app from that
 * context and runs it. Any failure before the app runs prints a message to stderr and ends the
 * process with code 101 through _Exit, which skips static destructors and atexit handlers.
 */
#include "lib/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "lib/dispatch.hpp"
#include "lib/generated_inputs.hpp"
#include "lib/setup.hpp"
#include "shell/shell.hpp"

namespace corvane {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
constexpr int kStartFailure = 101;

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // Flushed explicitly because _Exit is not required to flush open streams.
  std::fflush(stderr);
  std::_Exit(kStartFailure);
}

// Runs `work` on a thread of its own with an 8 MiB stack and waits for it.
bool run_on_large_stack(std::function<void()>& work) {
  // Returns false when setting the attributes or the stack size fails, or when the thread cannot
  // start; `work` is then never run.
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  const bool sized = pthread_attr_setstacksize(&attributes, kContextStackBytes) == 0;
  pthread_t thread;
  const bool started =
      sized && pthread_create(
                   &thread, &attributes,
                   [](void* argument) -> void* {
                     (*static_cast<std::function<void()>*>(argument))();
                     return nullptr;
                   },
                   &work) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return false;
  // Joining before returning keeps `work`, and everything it captures by reference, alive for as
  // long as the thread uses it.
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace

void run() {
  shell::Builder builder;
  builder.setup(setup_app).invoke_handler(dispatch_command);

  std::optional<shell::Context> context;
  std::optional<std::string> context_failure;
  std::function<void()> create = [&] {
    // The exception is caught inside the thread, because an exception escaping the thread's start
    // routine would end the process; only its text is kept.
    try {
      context = create_app_context();
    } catch (const std::exception& failure) {
      context_failure = failure.what();
    }
  };
  if (!run_on_large_stack(create)) {
    stop("impossible de créer le fil de création du contexte (pile de 8 Mio)");
  }
  if (!context) {
    stop("le contexte généré de l'application a échoué pendant sa création : " +
         context_failure.value_or("erreur inconnue"));
  }

  // build gives either the app or a failure text.
  auto built = builder.build(std::move(*context));
  if (auto* failure = std::get_if<std::string>(&built)) {
    stop("erreur au lancement de Corvane: " + *failure);
  }
  std::get<shell::App>(built).run();
}

}  // namespace corvane
