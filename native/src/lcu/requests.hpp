// Requests to the League client's local API.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lcu/credentials.hpp"
#include "lcu/http_client.hpp"
#include "models/json.hpp"
#include "models/result.hpp"

namespace corvane {

enum class HttpMethod { Get, Post, Put, Delete, Patch };

// A response whose head has arrived; the body is read on demand, still within
// the request's time limit.
class LcuResponse {
 public:
  struct Connection;
  LcuResponse(unsigned status, std::unique_ptr<Connection> connection);
  LcuResponse(LcuResponse&&) noexcept;
  LcuResponse& operator=(LcuResponse&&) noexcept;
  ~LcuResponse();

  unsigned status() const { return status_; }
  // The whole body; nothing when reading it fails. Call at most once.
  boost::asio::awaitable<std::optional<std::string>> read_body();

 private:
  unsigned status_;
  std::unique_ptr<Connection> connection_;
};

// GET `path`; the response as received or the transport error's text.
boost::asio::awaitable<Result<LcuResponse>> lcu_get(const HttpClientHandle& client,
                                                    const LcuCredentials& credentials,
                                                    std::string_view path);

// A request whose outcome is a JSON value (2xx) or an error text.
boost::asio::awaitable<Result<Json>> lcu_request(const HttpClientHandle& client,
                                                 const LcuCredentials& credentials,
                                                 HttpMethod method, std::string_view path,
                                                 const std::optional<Json>& body = std::nullopt);

}  // namespace corvane
