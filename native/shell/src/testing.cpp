/*
 * Lets tests run an AppCore without a window, recording every emitted name and payload in a shared
 * Recorder. Tests read that record with emitted() or block on wait_for_emit and
 * wait_for_emit_named, which wake on the recorder's condition variable. CapturedCall pairs a
 * Responder::Target with a CaptureState; the target's callback stores the answer that wait() and
 * answer() read under the state's mutex. Destroying a HeadlessApp shuts down the core's runtime.
 */
#include "shell/testing.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "core.hpp"

namespace shell::testing {

struct HeadlessApp::Recorder {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<Emitted> emits;
};

HeadlessApp::HeadlessApp() : recorder_(std::make_shared<Recorder>()) {
  // The emit callback holds only a weak pointer, so a core kept alive through handle() does not
  // keep the recorder alive; once the recorder is gone the callback returns false.
  std::weak_ptr<Recorder> weak = recorder_;
  core_ = std::make_shared<AppCore>([weak](std::string_view name, std::string payload) {
    auto recorder = weak.lock();
    if (!recorder) return false;
    {
      std::lock_guard lock(recorder->mutex);
      recorder->emits.push_back(Emitted{std::string(name), std::move(payload)});
    }
    // Waiters are notified after the lock is released, so a woken waiter can take the mutex at
    // once.
    recorder->changed.notify_all();
    return true;
  });
}

HeadlessApp::~HeadlessApp() {
  core_->shutdown_runtime();
}

AppHandle HeadlessApp::handle() const {
  return AppHandle(core_);
}

Runtime& HeadlessApp::runtime() const {
  return core_->runtime();
}

std::vector<Emitted> HeadlessApp::emitted() const {
  std::lock_guard lock(recorder_->mutex);
  return recorder_->emits;
}

std::optional<Emitted> HeadlessApp::wait_for_emit(std::size_t index,
                                                  std::chrono::milliseconds timeout) const {
  std::unique_lock lock(recorder_->mutex);
  // The predicate is checked under the lock before any wait, so an emit already recorded returns
  // at once. The index is zero-based: index 2 needs three emits.
  if (!recorder_->changed.wait_for(lock, timeout,
                                   [&] { return recorder_->emits.size() > index; })) {
    return std::nullopt;
  }
  return recorder_->emits[index];
}

std::optional<Emitted> HeadlessApp::wait_for_emit_named(std::string_view name, std::size_t nth,
                                                        std::chrono::milliseconds timeout) const {
  std::optional<Emitted> found;
  auto find = [&] {
    std::size_t seen = 0;
    for (const auto& e : recorder_->emits) {
      // seen counts only emits with this name, because the && short-circuits; nth 1 returns the
      // second such emit.
      if (e.name == name && seen++ == nth) {
        found = e;
        return true;
      }
    }
    return false;
  };
  std::unique_lock lock(recorder_->mutex);
  // The result of wait_for is ignored; found is set only when find succeeds, so a timeout returns
  // nothing.
  recorder_->changed.wait_for(lock, timeout, find);
  return found;
}

void HeadlessApp::close() {
  core_->close_emits();
}

struct CaptureState {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<Answer> answer;
};

std::optional<Answer> CapturedCall::wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // On timeout this returns whatever answer holds, possibly nothing.
  state_->answered.wait_for(lock, timeout, [&] { return state_->answer.has_value(); });
  return state_->answer;
}

std::optional<Answer> CapturedCall::answer() const {
  std::lock_guard lock(state_->mutex);
  return state_->answer;
}

std::size_t CapturedCall::attempts() const {
  return target_->attempts.load();
}

CapturedCall capture_responder() {
  auto state = std::make_shared<CaptureState>();
  // Each call of the target's callback overwrites the stored answer.
  auto target = std::make_shared<Responder::Target>([state](bool resolved, std::string text) {
    {
      std::lock_guard lock(state->mutex);
      state->answer = Answer{resolved, std::move(text)};
    }
    state->answered.notify_all();
  });
  return CapturedCall(std::move(target), std::move(state));
}

void load_foreign_page(const AppHandle& app, std::string uri) {
  // Does nothing when the handle has no core or the core has no host.
  if (app.core_ && app.core_->host) app.core_->host->load_foreign_page(std::move(uri));
}

}  // namespace shell::testing
