// The client's event websocket over TLS.
#pragma once

#include <utility>  // must precede Asio's headers for coroutine support with GCC 12

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>  // TLS teardown for the websocket
#include <boost/beast/websocket/stream.hpp>

#include <memory>

#include "lcu/credentials.hpp"
#include "lcu/http_client.hpp"
#include "models/result.hpp"

namespace corvane {

using EventSocket =
    boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

// Opens "wss://127.0.0.1:{port}/" with the Authorization header, trusting what
// the HTTP client trusts, within the HTTP client's time limit. The socket's
// executor is its own strand: use it only from there (`run_on_strand`).
boost::asio::awaitable<Result<std::unique_ptr<EventSocket>>> connect_websocket(
    const HttpClientHandle& client, const LcuCredentials& credentials);

}  // namespace corvane
