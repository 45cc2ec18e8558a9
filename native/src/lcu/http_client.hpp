// The one HTTPS client for the League client's local API: TLS that trusts the
// client's own root authority alone, and a 2-second limit on every request.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ssl/context.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "models/result.hpp"

namespace corvane {

// The TLS trust shared by the HTTPS requests and the event websocket: the
// given root authority only, no host-name check, SHA-1 signatures accepted in
// the chain.
Result<std::shared_ptr<boost::asio::ssl::context>> make_client_tls(std::string_view root_ca_pem);

struct HttpClient {
  boost::asio::any_io_executor executor;
  std::shared_ptr<boost::asio::ssl::context> tls;
  std::chrono::milliseconds request_limit{2000};
};

using HttpClientHandle = std::shared_ptr<const HttpClient>;

Result<HttpClientHandle> build_http_client(boost::asio::any_io_executor executor,
                                           std::string_view root_ca_pem);

}  // namespace corvane
