/*
 * Routes the page's calls by command name. lcu_status is answered at once from the state's current
 * snapshot. Each of the other three has a Prepare function that reads its arguments into a Work
 * closure. run_command runs in a spawned task: it checks that the state is registered, then
 * prepares the arguments, copies the credentials, awaits the work and resolves or rejects the
 * call. That order decides which error wins: a missing state is reported before bad arguments, and
 * bad arguments before an absent client. An unknown name returns false and is not answered here.
 */
#include "lib/dispatch.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "lib/command_args.hpp"
#include "lib/import_command.hpp"
#include "lib/query_commands.hpp"
#include "models/writers.hpp"
#include "monitor/lcu_state.hpp"
#include "monitor/status_store.hpp"

namespace corvane {
namespace {

// Used only as the state's name in the "state not registered" text.
constexpr std::string_view kStateKey = "lcu";

// A command's own work, its arguments already read: given the state and the
// credentials' copy, the answer's JSON text or an error text.
using Work =
    std::function<boost::asio::awaitable<Result<std::string>>(LcuState&, const LcuCredentials&)>;
// Reads a command's arguments in order; the work, or the rejection text.
using Prepare = Result<Work> (*)(const shell::Payload&, std::string_view command);

// Takes no arguments, so the payload is ignored.
Result<Work> prepare_match_ids(const shell::Payload&, std::string_view) {
  return Result<Work>::ok([](LcuState& state, const LcuCredentials& credentials) {
    return lcu_match_ids(state, credentials);
  });
}

Result<Work> prepare_recommended_pages(const shell::Payload& payload, std::string_view command) {
  // championId is read before position, so when both are bad only championId's rejection is
  // reported.
  auto champion_id = read_champion_id_arg(payload, command);
  if (!champion_id) return Result<Work>::fail(champion_id.error());
  auto position = read_position_arg(payload, command);
  if (!position) return Result<Work>::fail(position.error());
  // The arguments are captured by value, so the Work owns them after the payload is gone.
  return Result<Work>::ok([champion = champion_id.value(), position = position.value()](
                              LcuState& state, const LcuCredentials& credentials) {
    return lcu_recommended_pages(state, champion, position, credentials);
  });
}

// Never rejects: a failing import step is reported inside the answer's JSON, not as the call's
// error.
boost::asio::awaitable<Result<std::string>> answer_import(LcuState& state, ImportRequest request,
                                                          LcuCredentials credentials) {
  std::string steps = co_await import_build(state, std::move(request), std::move(credentials));
  co_return Result<std::string>::ok(std::move(steps));
}

Result<Work> prepare_import(const shell::Payload& payload, std::string_view command) {
  auto request = read_import_request_arg(payload, command);
  if (!request) return Result<Work>::fail(request.error());
  return Result<Work>::ok(
      [request = std::move(request.value())](LcuState& state, const LcuCredentials& credentials) {
        // The captured request is const in this non-mutable lambda, and answer_import takes both
        // request and credentials by value. Each call therefore copies them into the coroutine
        // frame, which keeps them across its suspensions.
        return answer_import(state, request, credentials);
      });
}

// The frame of an asynchronous command: state, arguments, one copy of the
// credentials, the work, the answer. Runs as a detached task.
boost::asio::awaitable<void> run_command(shell::Invocation call, Prepare prepare) {
  // `call` is this coroutine's own copy, so the reference stays valid for the whole task.
  const shell::Responder& responder = call.responder;
  try {
    // The shared_ptr keeps the state alive until the task ends, even though the work receives it
    // by reference.
    const std::shared_ptr<LcuState> state = call.app.state<LcuState>();
    if (!state) {
      responder.reject_message(shell::texts::state_not_registered(kStateKey, call.command));
      co_return;
    }
    Result<Work> work = prepare(call.payload, call.command);
    if (!work) {
      responder.reject_message(work.error());
      co_return;
    }
    // The credentials are read once; the work uses this copy even if the client's credentials
    // change while it runs.
    const std::optional<LcuCredentials> credentials = current_credentials(*state);
    if (!credentials) {
      responder.reject_message(kNoClient);
      co_return;
    }
    Result<std::string> answer = co_await work.value()(*state, *credentials);
    if (answer) {
      responder.resolve(std::move(answer.value()));
    } else {
      responder.reject_message(answer.error());
    }
  } catch (const std::exception& failure) {
    // Nothing below is meant to throw; the call is still answered.
    responder.reject_message(std::string("erreur interne : ") + failure.what());
  }
}

// Answered synchronously on the caller's path; no task is spawned.
void answer_status(shell::Invocation& call) {
  const auto state = call.app.state<LcuState>();
  if (!state) {
    call.responder.reject_message(shell::texts::state_not_registered(kStateKey, call.command));
    return;
  }
  call.responder.resolve(encode_status_response(current_status(*state)));
}

}  // namespace

std::string encode_status_response(const LcuStatus& status) {
  return serialize_status(status);
}

bool dispatch_command(shell::Invocation& call) {
  Prepare prepare = nullptr;
  if (call.command == "lcu_status") {
    answer_status(call);
    return true;
  }
  if (call.command == "lcu_match_ids") {
    prepare = prepare_match_ids;
  } else if (call.command == "lcu_recommended_pages") {
    prepare = prepare_recommended_pages;
  } else if (call.command == "import_build") {
    prepare = prepare_import;
  } else {
    return false;
  }
  // run_command takes the call by value, so the task keeps its own copy of the call after this
  // function returns.
  call.app.runtime().spawn(run_command(call, prepare));
  return true;
}

}  // namespace corvane
