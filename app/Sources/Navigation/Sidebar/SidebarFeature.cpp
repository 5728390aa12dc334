/*
 * Decides whether the New Features item is offered, builds the address of its page, and remembers
 * the version whose page was closed. That remembered version is the one the offer check compares
 * against, so closing the page withdraws the item until a different version runs.
 */
#include "app/Sources/Navigation/Sidebar/SidebarFeature.hpp"

#include <vector>

namespace Vorna {

bool SidebarFeature::State::shouldShowNewFeatures(std::string_view version) const {
  if (!showNewFeaturesSetting.value() || version.empty()) return false;
  if (webDomain.value().empty()) return false;
  // Any difference counts, not just a newer version: going back from 2.4 to 2.3 offers the item
  // again.
  return version != newFeaturesVersion.value();
}

std::optional<std::string> SidebarFeature::whatsNewAddress(std::string_view version, std::string_view webDomain) {
  if (webDomain.empty()) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Collects at most two non-empty parts, so 2.3.1 stops after "2" and "3", and "2..3" gives the
  // same pair because the empty part between the dots is skipped.
  while (start <= version.size() && parts.size() < 2) {
    const std::size_t dot = version.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? version.size() : dot;
    if (end > start) parts.push_back(version.substr(start, end - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Reached with an empty version or one made of dots alone.
  if (parts.empty()) return std::nullopt;
  std::string joined(parts[0]);
  if (parts.size() > 1) joined += "-" + std::string(parts[1]);
  return "https://" + std::string(webDomain) + "/whats-new/version-" + joined;
}

SidebarFeature::Effect SidebarFeature::reduce(State& state, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [](const BackgroundTapped&) -> Effect { return {}; },
                        [&](const NewFeaturesCloseButtonTapped&) -> Effect {
                          // The version whose page was opened; with no version known nothing is kept.
                          if (std::string version = appVersion(); !version.empty()) {
                            state.newFeaturesVersion.withLock([&](std::string& stored) { stored = std::move(version); });
                          }
                          return {};
                        },
                        [](const OnAppear&) -> Effect { return {}; },
                    },
                    action);
}

}  // namespace Vorna
