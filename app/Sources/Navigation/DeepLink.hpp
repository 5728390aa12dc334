#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Navigation/DeepLinkRoute.hpp"

namespace Platform {
class URLComponents;
}

namespace Vorna {

// The router of the program's links: pure functions from a link to where it leads.
//
//   kobrant://<name>[?id=…]                  the host names the target
//   https://<webDomain>/<name>[?id=…]        the path names it
//
// with the names "planner", "today", "project", "task-editor", "quick-add-today",
// "quick-add-inbox" and "quick-add-project"; "project", "task-editor" and "quick-add-project"
// need a non-empty "id". Every comparison is exact, letter case included. A custom-scheme link's
// path is ignored; other query items, the fragment, user, password and port always are.
struct DeepLink {
  static constexpr std::string_view scheme = "kobrant";

  // None for text that is no URL, for a link of another scheme, for an https link to any host but
  // `webDomain` (so none at all while the web domain is unset), and for an unknown name or a
  // missing id.
  static std::optional<DeepLinkRoute> route(std::string_view url, std::string_view webDomain);
  static std::optional<DeepLinkRoute> routeForPath(const Platform::URLComponents& url);
  static std::optional<DeepLinkRoute> routeForHost(const Platform::URLComponents& url);
  // The decoded value of the first query item named exactly `name`; none when there is none or it
  // was written without "=".
  static std::optional<std::string> idQueryItem(std::string_view name, const Platform::URLComponents& url);
};

}  // namespace Vorna
