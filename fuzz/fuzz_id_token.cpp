// An ID token as the token endpoint hands it over: its e-mail is read without throwing, only from
// a token of three parts, and the e-mail read is the one a token carrying it alone gives back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Crypto/Base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::GoogleAccountManager;
  using Vorna::Fuzz::check;
  const std::string_view token = Vorna::Fuzz::text(data, size);
  const auto email = GoogleAccountManager::emailFromIDToken(token);
  if (!email) return 0;
  check(std::count(token.begin(), token.end(), '.') == 2, "an e-mail comes only from three parts");
  const std::string claims = Platform::Json{{"email", *email}}.dump();
  const std::string again =
      "h." + Platform::Base64::encodeURL(std::span(reinterpret_cast<const std::uint8_t*>(claims.data()), claims.size())) + ".s";
  check(GoogleAccountManager::emailFromIDToken(again) == email, "the e-mail read is the one it carries");
  return 0;
}
