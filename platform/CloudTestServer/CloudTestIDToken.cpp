/*
 * Turns a set of claims into a signed three-part text and back. Signing joins the encoded JSON
 * header and claims with a dot and appends an HMAC-SHA256 over exactly that text. Verifying
 * recomputes the HMAC over the same text first, and only when it matches decodes the JSON and
 * fills the struct. Both directions go through one signature helper, so a change to it changes
 * what is issued and what is accepted together.
 */
#include "platform/CloudTestServer/CloudTestIDToken.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/Crypto/Base64.hpp"

namespace Platform {
namespace {

// A view, not a copy: the text must outlive the span. In sign() the dumped JSON is a temporary
// that lives until the end of the full expression, which is long enough.
std::span<const std::uint8_t> claimBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string signature(std::string_view signingInput, std::string_view key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(signingInput.data()),
       signingInput.size(), digest, &length);
  return Base64::encodeURL(std::span<const std::uint8_t>(digest, length));
}

std::optional<Json> decodedPart(std::string_view part) {
  const auto bytes = Base64::decodeURL(part);
  if (!bytes) return std::nullopt;
  // With exceptions switched off, bad JSON comes back as a discarded value, tested on the next
  // line.
  Json json = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

}  // namespace

std::string CloudTestIDToken::sign(std::string_view key) const {
  const Json header{{"alg", "HS256"}, {"typ", "JWT"}};
  // Times are floored to whole seconds, so 1700000000.9 is signed as 1700000000 and reads back
  // without its fraction.
  const Json claims{{"sub", uid},
                    {"email", email},
                    {"iat", static_cast<std::int64_t>(std::floor(issuedAt.timeIntervalSince1970()))},
                    {"exp", static_cast<std::int64_t>(std::floor(expiresAt.timeIntervalSince1970()))},
                    {"jti", std::to_string(serial)}};
  const std::string input = Base64::encodeURL(claimBytes(header.dump())) + "." + Base64::encodeURL(claimBytes(claims.dump()));
  return input + "." + signature(input, key);
}

std::optional<CloudTestIDToken> CloudTestIDToken::verify(std::string_view token, std::string_view key) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = token.find('.', first + 1);
  // Exactly two dots are allowed: "a.b" and "a.b.c.d" are both refused.
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return std::nullopt;
  const std::string expected = signature(token.substr(0, second), key);
  const std::string_view given = token.substr(second + 1);
  // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides.
  if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) {
    return std::nullopt;
  }
  const auto header = decodedPart(token.substr(0, first));
  const auto claims = decodedPart(token.substr(first + 1, second - first - 1));
  if (!header || !claims || header->value("alg", "") != "HS256") return std::nullopt;
  const auto sub = claims->find("sub");
  const auto iat = claims->find("iat");
  const auto exp = claims->find("exp");
  if (sub == claims->end() || !sub->is_string() || iat == claims->end() || !iat->is_number_integer() ||
      exp == claims->end() || !exp->is_number_integer()) {
    return std::nullopt;
  }
  CloudTestIDToken parsed;
  parsed.uid = sub->get<std::string>();
  const auto email = claims->find("email");
  // The one optional claim: a missing or non-string email becomes an empty string.
  parsed.email = email != claims->end() && email->is_string() ? email->get<std::string>() : std::string();
  parsed.issuedAt = Date::fromTimeIntervalSince1970(static_cast<double>(iat->get<std::int64_t>()));
  parsed.expiresAt = Date::fromTimeIntervalSince1970(static_cast<double>(exp->get<std::int64_t>()));
  const auto jti = claims->find("jti");
  if (jti == claims->end() || !jti->is_string()) return std::nullopt;
  try {
    parsed.serial = std::stoll(jti->get<std::string>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return parsed;
}

}  // namespace Platform
