#pragma once

#include <string_view>
#include <vector>

#include "app/Sources/Settings/ServiceSettings/ServiceSetting.hpp"
#include "app/Sources/Settings/SettingsPage.hpp"

namespace Vorna {

// A card of the "Service Settings" at the foot of a settings page: the settings one outside service
// needs, an optional note on what is sent there, the keyring item holding its key (empty: none),
// and whether it reports the language model server's status.
struct ServiceSettingsCard {
  std::string_view title;
  std::string_view note;
  std::vector<ServiceSetting> settings;
  std::string_view keyringItem;
  bool showsModelStatus = false;

  // The cards of a page, in their order; none for pages without service settings.
  static std::vector<ServiceSettingsCard> forPage(SettingsPage page);
  // The setting of any page with that key name.
  static std::optional<ServiceSetting> setting(std::string_view name);
};

}  // namespace Vorna
