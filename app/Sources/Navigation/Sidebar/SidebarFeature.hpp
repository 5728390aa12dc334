#pragma once

// The sidebar's state: the two app-storage values that decide whether the New Features item is
// offered, and the web domain its page lives on. The item shows while the running version differs
// from the one whose page the user last opened, the setting "showNewFeatures" is on and a web
// domain is set (without one the page's address would be invalid). The sidebar selects no page.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Navigation/Sidebar/AppVersionKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct SidebarFeature {
  struct State {
    Platform::Shared<std::string> newFeaturesVersion{SharedKeys::newFeaturesVersion};
    Platform::Shared<bool> showNewFeaturesSetting{SharedKeys::showNewFeatures};
    Platform::Shared<std::string> webDomain{SharedKeys::webDomain};

    // Whether the New Features item is offered to a program running `appVersion`.
    bool shouldShowNewFeatures(std::string_view appVersion) const;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, newFeaturesVersion, showNewFeaturesSetting, webDomain)
  };

  using BackgroundTapped = Platform::Tag<"backgroundTapped">;
  using NewFeaturesCloseButtonTapped = Platform::Tag<"newFeaturesCloseButtonTapped">;
  using OnAppear = Platform::Tag<"onAppear">;
  using Action = std::variant<BackgroundTapped, NewFeaturesCloseButtonTapped, OnAppear>;
  using Effect = Platform::Effect<Action>;

  Platform::Dependency<AppVersionKey> appVersion;

  Effect reduce(State& state, const Action& action) const;

  // The what's-new page of a version on the web domain: "https://<domain>/whats-new/version-2-3"
  // for 2.3.1 (the first two parts of the version). None without a domain or a version.
  static std::optional<std::string> whatsNewAddress(std::string_view appVersion, std::string_view webDomain);
};

}  // namespace Vorna
