/*
 * Imports a build into the client as a fixed series of awaited steps over the state's HTTP client.
 * Each step is recorded with its label and with its error text, or none on success. The list is
 * then serialized as the command's answer. The steps run one after another, never concurrently,
 * and each runs whatever the earlier ones returned.
 */
#include "lib/import_command.hpp"

#include <algorithm>
#include <optional>

#include "import/steps.hpp"
#include "models/writers.hpp"

namespace corvane {
namespace {

// A step with no error text means the step succeeded.
ImportStep step(std::string label, const Outcome& outcome) {
  return ImportStep{std::move(label),
                    outcome ? std::nullopt : std::optional<std::string>(outcome.error())};
}

// True when at least one block has an id; if every block is empty, or there are no blocks, only
// two steps are run and reported.
bool lists_items(const ImportRequest& request) {
  return std::any_of(request.itemBlocks.begin(), request.itemBlocks.end(),
                     [](const ItemBlock& block) { return !block.ids.empty(); });
}

}  // namespace

boost::asio::awaitable<std::vector<ImportStep>> import_steps(LcuState& state,
                                                             const ImportRequest& request,
                                                             const LcuCredentials& credentials) {
  std::vector<ImportStep> steps;
  const Outcome runes = co_await import_runes(state.client, credentials, request);
  steps.push_back(step("Runes", runes));
  const Outcome spells = co_await import_spells(state.client, credentials, request);
  steps.push_back(step("Sorts", spells));
  if (lists_items(request)) {
    const Outcome items = co_await import_items(state.client, credentials, request);
    steps.push_back(step("Objets", items));
  }
  co_return steps;
}

// request and credentials are taken by value so the coroutine frame owns them across its
// suspensions.
boost::asio::awaitable<std::string> import_build(LcuState& state, ImportRequest request,
                                                 LcuCredentials credentials) {
  const auto steps = co_await import_steps(state, request, credentials);
  co_return serialize_import_steps(steps);
}

}  // namespace corvane
