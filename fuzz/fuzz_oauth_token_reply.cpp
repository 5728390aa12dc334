// The token endpoint's reply to an exchange or a refresh: the first byte chooses the status (200,
// 400, 401 or 503), the rest is the body. A reply reads to tokens with an access token, the Bearer
// type and a finite expiry no earlier than the moment it arrived, or fails with an error that fits
// its status and whose text is one of the sign-in's own, so nothing of the body (no token) is in it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Http/HttpHeaders.hpp"
#include "platform/OAuth/OAuthError.hpp"
#include "platform/OAuth/OAuthTokenReply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Kind = Platform::OAuthError::Kind;
  using Vorna::Fuzz::check;
  if (size == 0) return 0;
  constexpr std::array<int, 4> statuses = {200, 400, 401, 503};
  const int status = statuses[data[0] % statuses.size()];
  const auto body = Vorna::Fuzz::text(data + 1, size - 1);
  const Platform::Date now(800'000'000);
  try {
    const auto tokens = Platform::OAuthTokenReply::read(status, body, now);
    check(status == 200, "only a 2xx reply gives tokens");
    check(tokens.accessToken && !tokens.accessToken->empty(), "tokens carry an access token");
    check(tokens.tokenType && Platform::equalsIgnoringCase(*tokens.tokenType, "Bearer"), "tokens are Bearer tokens");
    if (tokens.accessTokenExpiry) check(*tokens.accessTokenExpiry >= now, "an expiry is no earlier than the reply");
  } catch (const Platform::OAuthError& error) {
    if (status == 200) {
      check(error.kind() == Kind::invalidResponse && error.status() == 0, "a 2xx reply that does not read is invalid");
    } else {
      check(error.kind() == Kind::invalidGrant || error.kind() == Kind::clientRejected ||
                error.kind() == Kind::tokenEndpointFailed,
            "a failing status is the endpoint's refusal");
      check(error.status() == status, "the refusal keeps its status");
    }
    check(std::string_view(error.what()).starts_with(Platform::describe(error.kind())),
          "the error's text is the sign-in's own");
  }
  return 0;
}
