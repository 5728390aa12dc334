#pragma once

// Where a link attachment's icon comes from: the favicon service of the setting
// "faviconServiceURL", asked for a 32-pixel icon of the link's host. The setting is empty by
// default, and then no host a user links to is sent anywhere: link rows show the "link" symbol.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Shared/SharedKey.hpp"

namespace Vorna {

struct FaviconAddress {
  static constexpr int pixelSize = 32;

  // The icon's address, or none: no (http or https) service, or a link without a host.
  static std::optional<std::string> make(std::string_view service, std::string_view link);
};

namespace SharedKeys {
inline constexpr auto faviconServiceURL = Platform::SharedKey<std::string>::appStorage("faviconServiceURL");
}  // namespace SharedKeys

}  // namespace Vorna
