// Certificate authority and server certificate of the fake client, made with
// OpenSSL's C API.
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "certificates.hpp"
#include "fake_lcu.hpp"

namespace corvane::fake {
namespace {

// One deleter overloaded for each OpenSSL type, so a single type serves the key, certificate, BIO
// and extension owners.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

// Every OpenSSL failure in this file becomes a std::runtime_error carrying a short description.
// load catches these to report an unusable authority.
[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(what);
}

// Each call generates a fresh P-256 key, so the authority and every server certificate have keys
// of their own.
Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) fail("key generation failed");
  return key;
}

// data points into the BIO's own buffer, so the text must be copied out before the BIO is freed.
std::string bio_text(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string cert_to_pem(X509* cert) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) fail("PEM writing failed");
  return bio_text(bio.get());
}

std::string key_to_pem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    fail("PEM writing failed");
  return bio_text(bio.get());
}

// Reads the first certificate in the PEM text and throws on anything unreadable. Both
// issue_server_certificate and load rely on this check.
Cert read_cert(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Cert cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert) fail("bad certificate PEM");
  return cert;
}

Key read_key(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key) fail("bad key PEM");
  return key;
}

// Issuer and subject are set in the context so that values such as "hash" and "keyid:always" can
// be computed from their keys. For a self-signed authority, both are the same certificate.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  if (!ext || X509_add_ext(cert, ext.get(), -1) != 1) fail("extension failed");
}

// Builds an unsigned certificate: version value 2 means X.509 v3, the serial is 128 random bits,
// and the validity runs from one day ago for ten years. The caller sets the issuer and extensions,
// then signs.
Cert new_cert(EVP_PKEY* subject_key, const std::string& common_name) {
  Cert cert(X509_new());
  if (!cert) fail("X509_new failed");
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit keeps the serial positive when it is encoded as an ASN.1 INTEGER.
  serial[0] &= 0x7f;
  std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(BN_bin2bn(serial, sizeof serial, nullptr),
                                                 &BN_free);
  BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get()));
  // Backdated by a day so the certificate is already valid even if a checking clock lags behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
  X509_set_pubkey(cert.get(), subject_key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  return cert;
}

// SHA-1 is used only when asked. The authority's choice is reused when it signs server
// certificates.
void sign(X509* cert, EVP_PKEY* key, bool sha1) {
  if (X509_sign(cert, key, sha1 ? EVP_sha1() : EVP_sha256()) <= 0) fail("signing failed");
}

}  // namespace

// Self-signed: the issuer name is copied from the subject. The certificate is marked as a CA with
// critical basic constraints, and its key usage is limited to signing certificates and CRLs.
CertificateAuthority CertificateAuthority::generate(std::string_view common_name, bool sha1) {
  Key key = new_key();
  Cert cert = new_cert(key.get(), std::string(common_name));
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
  add_extension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  sign(cert.get(), key.get(), sha1);
  CertificateAuthority ca{cert_to_pem(cert.get()), key_to_pem(key.get())};
  ca.sha1 = sha1;
  return ca;
}

// Reads ca.pem and ca.key from dir, and returns nullopt if either file is missing or fails to
// parse. The sha1 flag is recovered from the certificate's signature algorithm, either ECDSA or
// RSA with SHA-1.
std::optional<CertificateAuthority> CertificateAuthority::load(const std::string& dir) {
  auto slurp = [](const std::filesystem::path& path) -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  auto cert = slurp(std::filesystem::path(dir) / "ca.pem");
  auto key = slurp(std::filesystem::path(dir) / "ca.key");
  if (!cert || !key) return std::nullopt;
  try {
    Cert parsed = read_cert(*cert);
    // The key is parsed only to prove it is readable, and the result is discarded.
    read_key(*key);
    CertificateAuthority ca{*cert, *key};
    ca.sha1 = X509_get_signature_nid(parsed.get()) == NID_ecdsa_with_SHA1 ||
              X509_get_signature_nid(parsed.get()) == NID_sha1WithRSAEncryption;
    return ca;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Directory creation errors are ignored. Success is judged only from the two file streams after
// both are closed.
bool CertificateAuthority::save(const std::string& dir) const {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::ofstream cert(std::filesystem::path(dir) / "ca.pem", std::ios::binary | std::ios::trunc);
  cert << cert_pem;
  std::ofstream key(std::filesystem::path(dir) / "ca.key", std::ios::binary | std::ios::trunc);
  key << key_pem;
  cert.close();
  key.close();
  // Closing flushes the streams, so good() afterwards also reflects failed writes.
  return cert.good() && key.good();
}

ServerCertificate issue_server_certificate(const CertificateAuthority& ca) {
  Cert ca_cert = read_cert(ca.cert_pem);
  Key ca_key = read_key(ca.key_pem);
  Key key = new_key();
  Cert cert = new_cert(key.get(), "127.0.0.1");
  X509_set_issuer_name(cert.get(), X509_get_subject_name(ca_cert.get()));
  add_extension(cert.get(), ca_cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), ca_cert.get(), NID_key_usage, "critical,digitalSignature");
  add_extension(cert.get(), ca_cert.get(), NID_ext_key_usage, "serverAuth");
  add_extension(cert.get(), ca_cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  add_extension(cert.get(), ca_cert.get(), NID_authority_key_identifier, "keyid:always");
  sign(cert.get(), ca_key.get(), ca.sha1);
  return {cert_to_pem(cert.get()), key_to_pem(key.get())};
}

}  // namespace corvane::fake
