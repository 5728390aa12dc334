#include "app/Sources/Settings/Account/UnsentRecordsQuestion.hpp"

namespace Vorna {

LocalizedStringKey UnsentRecordsQuestion::description(std::uint64_t count, Removal removal) {
  const bool signingOut = removal == Removal::signOut;
  if (count == 1) {
    return signingOut ? "1 record exists only on this computer. Signing out now removes it."
                      : "1 record exists only on this computer. Signing in as another account removes it.";
  }
  return LocalizedStringKey(signingOut ? "%lld records exist only on this computer. Signing out now removes them."
                                       : "%lld records exist only on this computer. Signing in as another account "
                                         "removes them.",
                            {Platform::FormatArg(static_cast<std::int64_t>(count))});
}

}  // namespace Vorna
