// The fake client's own server certificate, issued by its authority.
#pragma once

#include <string>

#include "fake_lcu.hpp"

namespace corvane::fake {

struct ServerCertificate {
  std::string cert_pem;
  std::string key_pem;
};

// Signed by `ca` (with SHA-1 when the authority uses it); names 127.0.0.1.
// Throws std::runtime_error on an OpenSSL failure.
ServerCertificate issue_server_certificate(const CertificateAuthority& ca);

}  // namespace corvane::fake
