// The three steps of writing a build into the client. Each gives success or
// the error text of its step; none throws and none stops another.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>

#include <string_view>

#include "lcu/credentials.hpp"
#include "lcu/http_client.hpp"
#include "models/json.hpp"
#include "models/records.hpp"
#include "models/result.hpp"

namespace corvane {

// The error of the spell step whenever the session cannot be read.
inline constexpr std::string_view kOnlyDuringChampSelect =
    "uniquement pendant la sélection des champions";
inline constexpr std::string_view kNoSummoner = "joueur non connecté";
inline constexpr std::string_view kNoRandomSource = "générateur aléatoire indisponible";
// Joins the rune page's refusal to the reason the player's page could not be
// put back.
inline constexpr std::string_view kPageNotRestored = " ; page d'origine non restaurée : ";

// Deletes our earlier deletable pages, then writes the new one.
boost::asio::awaitable<Outcome> import_runes(const HttpClientHandle& client,
                                             const LcuCredentials& credentials,
                                             const ImportRequest& request);

// Posts `page`; when refused, deletes the current deletable page and posts once
// more. Refused again, it posts the deleted page back.
boost::asio::awaitable<Outcome> write_rune_page(const HttpClientHandle& client,
                                                const LcuCredentials& credentials,
                                                const Json& page);

boost::asio::awaitable<Outcome> import_spells(const HttpClientHandle& client,
                                              const LcuCredentials& credentials,
                                              const ImportRequest& request);

boost::asio::awaitable<Outcome> import_items(const HttpClientHandle& client,
                                             const LcuCredentials& credentials,
                                             const ImportRequest& request);

}  // namespace corvane
