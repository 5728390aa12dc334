// The account list as the keyring gives it back: bytes read as a whole list, whose own encoding
// reads back equal; or as the elements that still read, with a repaired text that reads back as
// exactly those; or fail with JsonError, leaving nothing to write.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccount.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/JsonError.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::GoogleAccount;
  using Vorna::Fuzz::check;
  std::optional<GoogleAccount::StoredList> stored;
  try {
    stored = GoogleAccount::readStored(Vorna::Fuzz::text(data, size));
  } catch (const Platform::JsonError&) {
    return 0;
  }
  if (stored->repairedText) {
    check(!stored->accounts.empty(), "a repair keeps at least one account");
    check(GoogleAccount::decodeList(*stored->repairedText) == stored->accounts,
          "a repaired list reads back as the accounts kept");
  } else {
    check(GoogleAccount::decodeList(GoogleAccount::encodeList(stored->accounts)) == stored->accounts,
          "a list's own encoding reads back equal");
  }
  return 0;
}
