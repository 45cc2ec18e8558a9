/*
 * Each credential accessor holds credentials_mutex only while copying, replacing or clearing the
 * value, so readers get a copy usable after the lock.
 */
#include "monitor/lcu_state.hpp"

namespace corvane {

std::optional<LcuCredentials> current_credentials(LcuState& state) {
  std::lock_guard lock(state.credentials_mutex);
  return state.credentials;
}

void store_credentials(LcuState& state, const LcuCredentials& credentials) {
  std::lock_guard lock(state.credentials_mutex);
  state.credentials = credentials;
}

void clear_credentials(LcuState& state) {
  std::lock_guard lock(state.credentials_mutex);
  state.credentials.reset();
}

}  // namespace corvane
