#include "monitor/status_store.hpp"

#include <utility>

#include "models/writers.hpp"

namespace corvane {

void set_status(const EmitEvent& emit, LcuState& state, LcuStatus status) {
  {
    std::lock_guard lock(state.status_mutex);
    if (status_equals(state.status, status)) return;
    state.status = status;
  }
  // Written and sent outside the lock; a failed emit leaves the store as it is.
  if (!emit) return;
  try {
    (void)emit("lcu-status", serialize_status(status));
  } catch (...) {
  }
}

LcuStatus current_status(LcuState& state) {
  std::lock_guard lock(state.status_mutex);
  return state.status;
}

}  // namespace corvane
