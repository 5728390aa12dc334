#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// One connected Google account as the keyring keeps it: the e-mail the ID token named at sign-in
// (the key it is found by, compared normalised), its tokens, when the access token stops holding,
// the OAuth client's serialised state (none when it could not be serialised) and a label ("" for
// every account this program makes).
struct GoogleAccount {
  std::string email;
  std::string accessToken;
  std::string refreshToken;  // "" when none is known
  Platform::Date expiresAt;
  std::optional<std::vector<std::uint8_t>> authState;
  std::string label;

  bool operator==(const GoogleAccount&) const = default;

  // {"email","accessToken","refreshToken","expiresAt" (seconds since 2001),"authState" (standard
  // base64, left out without a state),"label"}.
  Platform::Json toJson() const;
  // Throws JsonError for a missing or mistyped required key, or an "authState" that is not base64;
  // a missing or null "label" reads as "", a missing or null "authState" as no state.
  static GoogleAccount decode(const Platform::Json& json);

  // The stored form of a list: one compact JSON array in list order.
  static std::string encodeList(const std::vector<GoogleAccount>& accounts);
  // Throws JsonError unless the text is an array of which every element decodes.
  static std::vector<GoogleAccount> decodeList(std::string_view text);

  // What a stored text reads as: the whole list, or the elements that still decode and the text
  // to write in place of the damaged one.
  struct StoredList {
    std::vector<GoogleAccount> accounts;
    std::optional<std::string> repairedText;  // none when the text read whole
  };
  // Throws the whole list's JsonError when the text is no array or no element of it decodes.
  static StoredList readStored(std::string_view text);
};

}  // namespace Vorna
