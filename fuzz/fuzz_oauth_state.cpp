// The sign-in state as the keyring gives it back: bytes restore to a state or fail with
// invalidState; a restored state serialises to bytes that restore to an equal state, and those
// bytes are stable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "platform/OAuth/OAuthAuthState.hpp"
#include "platform/OAuth/OAuthError.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Platform::OAuthAuthState;
  using Vorna::Fuzz::check;
  std::optional<OAuthAuthState> state;
  try {
    state = OAuthAuthState::restore(Vorna::Fuzz::text(data, size));
  } catch (const Platform::OAuthError& error) {
    check(error.kind() == Platform::OAuthError::Kind::invalidState, "foreign bytes are an invalid state");
    return 0;
  }
  const std::string bytes = state->serialize();
  const OAuthAuthState again = OAuthAuthState::restore(bytes);
  check(again == *state, "a state's own bytes restore to an equal state");
  check(again.serialize() == bytes, "a state's bytes are stable");
  return 0;
}
