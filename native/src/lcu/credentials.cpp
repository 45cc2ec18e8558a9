/*
 * Builds the HTTP Basic authorization value: a fixed user name and the token, joined by ':', then
 * base64-encoded by the local encoder.
 */
#include "lcu/credentials.hpp"

namespace corvane {
namespace {

// RFC 4648 base64, standard alphabet, padded.
std::string encode_base64(std::string_view bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each started group of three bytes, so 5 bytes reserve (5 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto byte = [&](std::size_t at) -> unsigned { return static_cast<unsigned char>(bytes[at]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  // One leftover byte yields two characters and "==", and two leftover bytes yield three
  // characters and "=". For example, "M" becomes "TQ==".
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned n = byte(i) << 16;
    if (rest == 2) n |= byte(i + 1) << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string basic_authorization(const LcuCredentials& credentials) {
  return "Basic " + encode_base64("riot:" + credentials.token);
}

}  // namespace corvane
