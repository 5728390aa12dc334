#include "app/Sources/Data/GoogleAccountManager/OpenLink.hpp"

#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

void sayLinkCouldNotBeOpened(const std::string& address) {
  WarningHelper::showWarning("The link could not be opened", address, WarningType::error);
}

bool openLinkOrSayWhy(const std::string& address) {
  // Read when the user asks: only a click needs the desktop's browser.
  const auto open = Platform::DependencyValues::current().get<OpenURLKey>();
  if (open && open(address)) return true;
  sayLinkCouldNotBeOpened(address);
  return false;
}

}  // namespace Vorna
