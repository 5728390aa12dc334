/*
 * Picks the sentence that tells how many records a sign-out, account switch or sign-up would
 * remove, with its own wording for exactly one record.
 */
#include "app/Sources/Settings/Account/UnsentRecordsQuestion.hpp"

namespace Vorna {

LocalizedStringKey UnsentRecordsQuestion::description(std::uint64_t count, Removal removal) {
  if (count == 1) {
    switch (removal) {
      case Removal::signOut: return "1 record exists only on this computer. Signing out now removes it.";
      case Removal::accountSwitch:
        return "1 record exists only on this computer. Signing in as another account removes it.";
      case Removal::newAccount: return "1 record exists only on this computer. Creating a new account removes it.";
    }
  }
  // Zero takes the plural too. For 3 records and a sign-out the number fills the placeholder: "3
  // records exist only on this computer."
  const char* text = "%lld records exist only on this computer. Signing out now removes them.";
  if (removal == Removal::accountSwitch) {
    text = "%lld records exist only on this computer. Signing in as another account removes them.";
  } else if (removal == Removal::newAccount) {
    text = "%lld records exist only on this computer. Creating a new account removes them.";
  }
  // %lld takes a signed 64-bit value, hence the cast.
  return LocalizedStringKey(text, {Platform::FormatArg(static_cast<std::int64_t>(count))});
}

}  // namespace Vorna
