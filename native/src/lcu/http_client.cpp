#include "lcu/http_client.hpp"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>

namespace corvane {

namespace ssl = boost::asio::ssl;

Result<std::shared_ptr<ssl::context>> make_client_tls(std::string_view root_ca_pem) {
  using R = Result<std::shared_ptr<ssl::context>>;
  try {
    auto tls = std::make_shared<ssl::context>(ssl::context::tls_client);
    // The given authority alone: the system's store is never loaded.
    boost::system::error_code ec;
    tls->add_certificate_authority(boost::asio::buffer(root_ca_pem.data(), root_ca_pem.size()), ec);
    if (ec) return R::fail("certificat racine invalide : " + ec.message());
    tls->set_verify_mode(ssl::verify_peer, ec);
    if (ec) return R::fail(ec.message());
    // The client's authority signs with SHA-1: accept it in the chain only,
    // leaving the connection's own security level untouched. No host-name
    // check: the peer is always 127.0.0.1.
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(tls->native_handle());
    X509_VERIFY_PARAM_set_auth_level(param, 0);
    return R::ok(std::move(tls));
  } catch (const boost::system::system_error& e) {
    return R::fail(e.code().message());
  }
}

Result<HttpClientHandle> build_http_client(boost::asio::any_io_executor executor,
                                           std::string_view root_ca_pem) {
  auto tls = make_client_tls(root_ca_pem);
  if (!tls) return Result<HttpClientHandle>::fail(tls.error());
  auto client = std::make_shared<HttpClient>();
  client->executor = std::move(executor);
  client->tls = std::move(tls.value());
  return Result<HttpClientHandle>::ok(std::move(client));
}

}  // namespace corvane
