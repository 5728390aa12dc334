/*
 * Turns a link's text into a route in two steps: route() picks the part of the link that holds the
 * target's name, and routeNamed() looks that name up in a table and builds the matching case.
 * Failures at either step come back as an empty optional, so a caller can't tell a foreign link
 * from a malformed one. Nothing here keeps state.
 */
#include "app/Sources/Navigation/DeepLink.hpp"

#include <array>
#include <utility>

#include "platform/Base/URLComponents.hpp"

namespace Vorna {
namespace {

enum class Target { planner, today, project, taskEditor, quickAddToday, quickAddInbox, quickAddProject };

constexpr std::array<std::pair<std::string_view, Target>, 7> targets{{
    {"planner", Target::planner},
    {"today", Target::today},
    {"project", Target::project},
    {"task-editor", Target::taskEditor},
    {"quick-add-today", Target::quickAddToday},
    {"quick-add-inbox", Target::quickAddInbox},
    {"quick-add-project", Target::quickAddProject},
}};

// Shared by both link forms, so a name means the same in each. A name outside the table falls out
// of the loop and gives none.
std::optional<DeepLinkRoute> routeNamed(std::string_view name, const Platform::URLComponents& url) {
  for (const auto& [targetName, target] : targets) {
    if (targetName != name) continue;
    // The route case is a template parameter that can't be deduced, hence the explicit operator()
    // calls below. A missing id and an empty one are both refused here, which is what keeps the
    // ids in a route non-empty.
    auto withId = [&url]<class Case>() -> std::optional<DeepLinkRoute> {
      auto id = DeepLink::idQueryItem("id", url);
      if (!id || id->empty()) return std::nullopt;
      return DeepLinkRoute{Case{std::move(*id)}};
    };
    switch (target) {
      case Target::planner: return DeepLinkRoute{DeepLinkRoute::Planner{}};
      case Target::today: return DeepLinkRoute{DeepLinkRoute::Today{}};
      case Target::project: return withId.template operator()<DeepLinkRoute::Project>();
      case Target::taskEditor: return withId.template operator()<DeepLinkRoute::TaskEditor>();
      case Target::quickAddToday: return DeepLinkRoute{DeepLinkRoute::QuickAddToday{}};
      case Target::quickAddInbox: return DeepLinkRoute{DeepLinkRoute::QuickAddInbox{}};
      case Target::quickAddProject: return withId.template operator()<DeepLinkRoute::QuickAddProject>();
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<DeepLinkRoute> DeepLink::route(std::string_view url, std::string_view webDomain) {
  const auto parts = Platform::URLComponents::parse(url);
  if (!parts || !parts->scheme()) return std::nullopt;
  if (*parts->scheme() == "https") {
    // The empty-host test matters while webDomain is empty: without it an https link with an empty
    // host would compare equal to it.
    const auto host = parts->host();
    if (host && !host->empty() && *host == webDomain) return routeForPath(*parts);
  }
  if (*parts->scheme() == scheme) return routeForHost(*parts);
  return std::nullopt;
}

// Only the first slash is dropped, so "/today" looks up "today", while "/today/" looks up "today/"
// and finds nothing.
std::optional<DeepLinkRoute> DeepLink::routeForPath(const Platform::URLComponents& url) {
  const auto path = url.path();
  if (!path || !path->starts_with('/')) return std::nullopt;
  return routeNamed(std::string_view(*path).substr(1), url);
}

std::optional<DeepLinkRoute> DeepLink::routeForHost(const Platform::URLComponents& url) {
  const auto host = url.host();
  if (!host) return std::nullopt;
  return routeNamed(*host, url);
}

// The first item with the name decides, even when a later one would be usable: "?id=&id=5" yields
// an empty string, which routeNamed then refuses.
std::optional<std::string> DeepLink::idQueryItem(std::string_view name, const Platform::URLComponents& url) {
  const auto items = url.queryItems();
  if (!items) return std::nullopt;
  for (const auto& item : *items) {
    if (item.name == name) return item.value;
  }
  return std::nullopt;
}

}  // namespace Vorna
