/*
 * Checks the sidebar's state logic without any widgets: when the New Features item is offered,
 * what closing it stores, and which web address belongs to a version. The tests that need state
 * set up shared values in a temporary home, build a `TestStore` with a chosen running version,
 * send actions and compare both the store's state and the stored values. The home comes before the
 * shared values and the store, because they read and write through it. The address test calls a
 * static function and needs neither.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Navigation/Sidebar/SidebarFeature.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using Vorna::SidebarFeature;
using F = SidebarFeature;

// Supplies the running version to a store under test. The string is moved into the lambda, so it
// outlives this call.
Platform::TestStore<F>::Prepare version(std::string v) {
  return [v = std::move(v)](Platform::DependencyValues& d) { d.set<Vorna::AppVersionKey>(v); };
}

// Each row: the running version against what is stored, whether the item is offered, and what the
// close of the item stores.
TEST(SidebarFeature, OffersNewFeaturesOncePerVersion) {
  struct Row {
    const char* name;
    std::string running;
    std::optional<std::string> stored;  // none: the default "1.0.0"
    std::string domain;
    bool offered;
    std::string storedAfterClose;
  };
  // With 2.3.1 running and nothing stored, the default 1.0.0 differs, so the item is offered and
  // the close stores 2.3.1. An empty running version offers nothing and leaves 1.0.0 in place. A
  // missing domain hides the item, yet a close still stores the version.
  const Row rows[] = {
      {"1.0.0 against the default", "1.0.0", std::nullopt, "vorna.example", false, "1.0.0"},
      {"2.3.1 on a fresh installation", "2.3.1", std::nullopt, "vorna.example", true, "2.3.1"},
      {"4 after 2.3.1", "4", "2.3.1", "vorna.example", true, "4"},
      {"the version already opened", "2.3.1", "2.3.1", "vorna.example", false, "2.3.1"},
      {"no version known", "", std::nullopt, "vorna.example", false, "1.0.0"},
      {"no web domain", "2.3.1", std::nullopt, "", false, "2.3.1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new home for each row, so what the previous row stored cannot leak into this one.
    const Platform::SharedTesting::TemporaryHome home;
    Platform::Shared(Vorna::SharedKeys::webDomain).set(row.domain);
    if (row.stored) Platform::Shared(Vorna::SharedKeys::newFeaturesVersion).set(*row.stored);
    Platform::TestStore<F> store(F::State{}, version(row.running));
    EXPECT_EQ(store.state().shouldShowNewFeatures(row.running), row.offered);

    // The lambda states the change expected of the close; in rows where the stored version stays
    // the same it sets the value already there.
    store.send(F::NewFeaturesCloseButtonTapped{},
               [&](F::State& s) { s.newFeaturesVersion.set(row.storedAfterClose); });
    EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::newFeaturesVersion).value(), row.storedAfterClose);
    // Holds for each row: after the close the stored version equals the running one, or the
    // running one is unknown.
    EXPECT_FALSE(store.state().shouldShowNewFeatures(row.running));
    store.finish();
  }
}

TEST(SidebarFeature, TheSettingHidesTheItemAndShowsItAtOnceWhenSwitchedOn) {
  const Platform::SharedTesting::TemporaryHome home;
  Platform::Shared(Vorna::SharedKeys::webDomain).set("vorna.example");
  Platform::Shared setting(Vorna::SharedKeys::showNewFeatures);
  setting.set(false);
  Platform::TestStore<F> store(F::State{}, version("2.3.1"));
  EXPECT_FALSE(store.state().shouldShowNewFeatures("2.3.1"));
  // Changed from outside, with no action sent: the state reads the shared setting itself.
  setting.set(true);
  EXPECT_TRUE(store.state().shouldShowNewFeatures("2.3.1"));
  // A later version comes back after the page of an earlier one was opened.
  store.send(F::NewFeaturesCloseButtonTapped{}, [](F::State& s) {
    s.showNewFeaturesSetting.set(true);
    s.newFeaturesVersion.set("2.3.1");
  });
  EXPECT_TRUE(store.state().shouldShowNewFeatures("2.4.0"));
  store.finish();
}

TEST(SidebarFeature, TapsAndAppearanceChangeNothing) {
  const Platform::SharedTesting::TemporaryHome home;
  Platform::TestStore<F> store(F::State{}, version("2.3.1"));
  // No lambda is given, as no change of state is expected.
  store.send(F::BackgroundTapped{});
  store.send(F::OnAppear{});
  store.finish();
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::newFeaturesVersion).value(), "1.0.0");
  EXPECT_FALSE(Platform::Shared(Vorna::SharedKeys::showSearchBar).value());
}

// Empty parts are skipped before the first two are taken: "2..3.1" gives 2 and 3, ".5." gives 5
// alone, and "..." leaves no part and so no address.
TEST(SidebarFeature, TheWhatsNewAddressTakesTheFirstTwoPartsOfTheVersion) {
  struct Row {
    std::string version;
    std::string domain;
    std::optional<std::string> address;
  };
  const Row rows[] = {
      {"2.3.1", "vorna.example", "https://vorna.example/whats-new/version-2-3"},
      {"4", "vorna.example", "https://vorna.example/whats-new/version-4"},
      {"2..3.1", "vorna.example", "https://vorna.example/whats-new/version-2-3"},
      {".5.", "vorna.example", "https://vorna.example/whats-new/version-5"},
      {"", "vorna.example", std::nullopt},
      {"...", "vorna.example", std::nullopt},
      {"2.3.1", "", std::nullopt},
  };
  for (const auto& row : rows) {
    // The quotes make an empty domain visible in a failure message.
    SCOPED_TRACE(row.version + " on '" + row.domain + "'");
    EXPECT_EQ(F::whatsNewAddress(row.version, row.domain), row.address);
  }
}

}  // namespace
