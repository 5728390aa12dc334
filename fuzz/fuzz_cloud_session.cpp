// The keyring's session item as read at start: any bytes give a session with a uid and a refresh
// token, or nothing (signed out), never a crash; a session read writes back to the same session.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Cloud/AuthSession.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  const auto session = Platform::Cloud::AuthSession::restore(Vorna::Fuzz::text(data, size));
  if (!session) return 0;
  check(!session->user.uid.empty() && !session->refreshToken.empty(), "a session has a uid and a refresh token");
  const auto again = Platform::Cloud::AuthSession::restore(session->serialize());
  check(again.has_value() && *again == *session, "a session round-trips");
  return 0;
}
