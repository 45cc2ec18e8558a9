/*
 * Runs the three import steps as coroutines against the client's local endpoints through
 * lcu_request. Each request's failure becomes a failed Outcome carrying that request's error text.
 * import_runes deletes our earlier deletable pages, then hands over to write_rune_page. If the
 * first post is refused, write_rune_page deletes the current page and posts again, restoring the
 * deleted page when the second post is refused too. import_spells reads the session, applies the
 * Flash rule and patches the selection. import_items reads the summoner id, fetches the sets
 * document, merges it and puts it back whole.
 */
#include "import/steps.hpp"

#include <optional>
#include <string>

#include "import/documents.hpp"
#include "lcu/requests.hpp"

namespace corvane {
namespace {

constexpr std::string_view kPagesPath = "/lol-perks/v1/pages";
constexpr std::string_view kCurrentPagePath = "/lol-perks/v1/currentpage";
constexpr std::string_view kSessionPath = "/lol-champ-select/v1/session";
constexpr std::string_view kMySelectionPath = "/lol-champ-select/v1/session/my-selection";
constexpr std::string_view kCurrentSummonerPath = "/lol-summoner/v1/current-summoner";

std::string page_path(std::uint64_t id) {
  return std::string(kPagesPath) + "/" + std::to_string(id);
}

const Json& member_or_null(const Json& object, const char* key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

// The id of a page that may be deleted: "isDeletable" true and a
// non-negative integer "id".
std::optional<std::uint64_t> deletable_id(const Json& page) {
  const Json& deletable = member_or_null(page, "isDeletable");
  if (!deletable.is_boolean() || !deletable.get<bool>()) return std::nullopt;
  return non_negative_integer(member_or_null(page, "id"));
}

// The two overloads accept both the error strings of failed requests and the string_view
// constants.
Outcome failed(std::string error) {
  return Outcome::fail(std::move(error));
}
Outcome failed(std::string_view error) {
  return Outcome::fail(std::string(error));
}

}  // namespace

boost::asio::awaitable<Outcome> import_runes(const HttpClientHandle& client,
                                             const LcuCredentials& credentials,
                                             const ImportRequest& request) {
  auto pages = co_await lcu_request(client, credentials, HttpMethod::Get, kPagesPath);
  if (!pages) co_return failed(pages.error());
  // A response that is not a list is not an error: nothing is deleted and the post still happens.
  if (pages.value().is_array()) {
    for (const auto& page : pages.value()) {
      if (!has_product_name(member_or_null(page, "name"))) continue;
      const auto id = deletable_id(page);
      if (!id) continue;
      auto deleted = co_await lcu_request(client, credentials, HttpMethod::Delete, page_path(*id));
      // A failed delete ends the step before any page is posted.
      if (!deleted) co_return failed(deleted.error());
    }
  }
  co_return co_await write_rune_page(client, credentials, rune_page_body(request));
}

boost::asio::awaitable<Outcome> write_rune_page(const HttpClientHandle& client,
                                                const LcuCredentials& credentials,
                                                const Json& page) {
  // The same body is reused if a second post is needed.
  const std::optional<Json> body(page);
  auto posted = co_await lcu_request(client, credentials, HttpMethod::Post, kPagesPath, body);
  if (posted) co_return Outcome::ok(Done{});

  auto current = co_await lcu_request(client, credentials, HttpMethod::Get, kCurrentPagePath);
  if (!current) co_return failed(current.error());
  const auto id = deletable_id(current.value());
  // When the current page cannot be deleted, the first post's refusal is what gets reported.
  if (!id) co_return failed(posted.error());

  auto deleted = co_await lcu_request(client, credentials, HttpMethod::Delete, page_path(*id));
  if (!deleted) co_return failed(deleted.error());
  auto reposted = co_await lcu_request(client, credentials, HttpMethod::Post, kPagesPath, body);
  if (reposted) co_return Outcome::ok(Done{});

  // Refused again: the player gets back the page we deleted.
  const std::optional<Json> original(restored_rune_page(current.value()));
  // The page is restored from the copy read before the delete, made current by restored_rune_page.
  auto restored = co_await lcu_request(client, credentials, HttpMethod::Post, kPagesPath, original);
  if (!restored) {
    // For example, this yields "<second refusal> ; page d'origine non restaurée : <restore
    // error>".
    co_return failed(reposted.error() + std::string(kPageNotRestored) + restored.error());
  }
  // Even after a successful restore, the step still fails with the second post's refusal.
  co_return failed(reposted.error());
}

boost::asio::awaitable<Outcome> import_spells(const HttpClientHandle& client,
                                              const LcuCredentials& credentials,
                                              const ImportRequest& request) {
  auto session = co_await lcu_request(client, credentials, HttpMethod::Get, kSessionPath);
  // Any failure reading the session is reported as kOnlyDuringChampSelect, and the request's own
  // error is dropped.
  if (!session) co_return failed(kOnlyDuringChampSelect);

  // When the player is not found, current_spells gives (0, 0), and the requested pair is sent
  // unchanged.
  const auto spells =
      apply_flash_rule({request.spells[0], request.spells[1]}, current_spells(session.value()));
  const std::optional<Json> body(spell_selection_body(spells));
  auto patched =
      co_await lcu_request(client, credentials, HttpMethod::Patch, kMySelectionPath, body);
  if (!patched) co_return failed(patched.error());
  co_return Outcome::ok(Done{});
}

boost::asio::awaitable<Outcome> import_items(const HttpClientHandle& client,
                                             const LcuCredentials& credentials,
                                             const ImportRequest& request) {
  auto summoner = co_await lcu_request(client, credentials, HttpMethod::Get, kCurrentSummonerPath);
  if (!summoner) co_return failed(summoner.error());
  // The summonerId must be a non-negative integer; anything else is reported as kNoSummoner.
  const auto summoner_id = non_negative_integer(member_or_null(summoner.value(), "summonerId"));
  if (!summoner_id) co_return failed(kNoSummoner);

  const std::string path = "/lol-item-sets/v1/item-sets/" + std::to_string(*summoner_id) + "/sets";
  // A body that was cut short, stalled, empty or not JSON arrives as null,
  // which the merge refuses: only a document read whole is written back.
  auto document = co_await lcu_request(client, credentials, HttpMethod::Get, path);
  if (!document) co_return failed(document.error());

  // The uid is made only after the document has been read, so a failed read uses no randomness.
  const auto uid = new_uuid_v4();
  if (!uid) co_return failed(kNoRandomSource);
  Json merged = std::move(document.value());
  // A refused merge returns its own Outcome and nothing is put.
  if (auto outcome = merge_item_set(merged, request, *uid); !outcome) co_return outcome;

  const std::optional<Json> body(std::move(merged));
  // The whole merged document replaces the stored one, including the sets that were kept.
  auto written = co_await lcu_request(client, credentials, HttpMethod::Put, path, body);
  if (!written) co_return failed(written.error());
  co_return Outcome::ok(Done{});
}

}  // namespace corvane
