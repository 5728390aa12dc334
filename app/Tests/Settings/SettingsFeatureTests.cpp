/*
 * Tests the settings features below the widgets: screen reports, child actions passed through the
 * parent feature, and preferences shared between state and storage. Actions go through a test
 * store, and the preference is then read separately to prove that it was written. Some states are
 * also made without a store and watched while a value changes elsewhere, since shared fields
 * follow their key without an action. A temporary home comes first in each test, before a state
 * reads its preferences.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Settings/SettingsFeature.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using Vorna::AppearanceFeature;
using Vorna::FontDesign;
using Vorna::GeneralSettingsFeature;
using Vorna::SettingsFeature;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

// Notes the raw name of each reported screen. trackScreen is const, so the list sits behind a
// shared pointer, whose target can still be added to.
struct RecordingTracker final : Vorna::AppTracker {
  std::shared_ptr<std::vector<std::string>> screens = std::make_shared<std::vector<std::string>>();
  void trackEvent(Event, const Properties&) const override {}
  void trackScreen(View view) const override { screens->emplace_back(rawValue(view)); }
};

// The order matters: the home exists before the state reads its preferences, and the tracker
// before the store's closure hands it over.
struct SettingsFixture {
  Platform::SharedTesting::TemporaryHome home;
  std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
  Platform::TestStore<SettingsFeature> store;
  SettingsFixture()
      : store{SettingsFeature::State{}, [this](auto& values) { values.template set<Vorna::AppTrackerKey>(tracker); }} {}
};

// Makes a new shared value for the key, so the answer comes from storage and not from the store's
// state.
bool stored(const Platform::SharedKey<bool>& key) { return Platform::Shared(key).value(); }

}  // namespace

TEST(SettingsFeature, appearingReportsTheSettingsScreenEachTimeAndChangesNothing) {
  SettingsFixture f;
  // Sent without an expectation closure, as the action must leave the state unchanged. Sending it
  // twice shows that a repeated appearance is reported again.
  f.store.send(SettingsFeature::Appeared{});
  f.store.send(SettingsFeature::Appeared{});
  EXPECT_EQ(*f.tracker->screens, (std::vector<std::string>{"Settings", "Settings"}));
}

TEST(SettingsFeature, aChildActionChangesOnlyItsOwnState) {
  SettingsFixture f;
  SCOPED_TRACE("the general page's binding writes its key and its field alone");
  f.store.send(SettingsFeature::GeneralSettingsAction{GeneralSettingsFeature::Binding{
                   GeneralSettingsFeature::Field::highlightDeadlinesInToday, false}},
               [](auto& s) { s.generalSettingsState.highlightDeadlinesInToday.set(false); });
  EXPECT_FALSE(stored(SharedKeys::highlightDeadlinesInToday));
  // A neighboring preference still has its default, so the binding did not write more than its own
  // key.
  EXPECT_TRUE(stored(SharedKeys::showNewFeatures));

  SCOPED_TRACE("the appearance page's binding leaves the general state as it is");
  // The accent color is a plain member, so the expectation assigns it, while the general page's
  // switches are shared values changed with set().
  f.store.send(SettingsFeature::AppearanceAction{Platform::BindingAction<AppearanceFeature::State>::set<
                   &AppearanceFeature::State::accentColor>("FF0000")},
               [](auto& s) { s.appearanceState.accentColor = "FF0000"; });
  EXPECT_FALSE(stored(SharedKeys::highlightDeadlinesInToday));
  // Bindings report no screen; only appearing does.
  EXPECT_TRUE(f.tracker->screens->empty());
}

TEST(SettingsFeature, aFontFactorWrittenElsewhereShowsInTheAppearanceState) {
  Platform::SharedTesting::TemporaryHome home;
  // The state is const and no store holds it, so the new factor can reach it only through the
  // shared key.
  const SettingsFeature::State state;
  EXPECT_EQ(state.appearanceState.fontFactor.value(), 1.0);
  Platform::Shared(ZelCore::fontFactor).set(1.1);
  EXPECT_EQ(state.appearanceState.fontFactor.value(), 1.1);
}

TEST(GeneralSettingsFeature, defaultsAndBindingsWriteTheSharedPreferences) {
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestStore<GeneralSettingsFeature> store{GeneralSettingsFeature::State{}};
  EXPECT_TRUE(store.state().highlightDeadlinesInToday.value());
  EXPECT_TRUE(store.state().showNewFeatures.value());
  EXPECT_FALSE(store.state().showDaySummary.value());

  using Field = GeneralSettingsFeature::Field;
  // Each value is the opposite of the default checked above: false, false and true against true,
  // true and false. A binding that did nothing would therefore be noticed.
  const struct {
    Field field;
    bool value;
    const Platform::SharedKey<bool>& key;
  } cases[] = {{Field::highlightDeadlinesInToday, false, SharedKeys::highlightDeadlinesInToday},
               {Field::showNewFeatures, false, SharedKeys::showNewFeatures},
               {Field::showDaySummary, true, SharedKeys::showDaySummary}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Platform::Shared(c.key).keyName()));
    // Picks the member that belongs to the field under test, so one closure serves all three
    // cases. An addition to the table needs a branch here too, or it would fall through to
    // showDaySummary.
    store.send(GeneralSettingsFeature::Binding{c.field, c.value}, [&c](auto& s) {
      (c.field == Field::highlightDeadlinesInToday ? s.highlightDeadlinesInToday
       : c.field == Field::showNewFeatures         ? s.showNewFeatures
                                                   : s.showDaySummary)
          .set(c.value);
    });
    EXPECT_EQ(stored(c.key), c.value);
    // A state made afterwards reads the stored value.
    EXPECT_EQ(GeneralSettingsFeature::State{}, store.state());
  }

  SCOPED_TRACE("switchToggled changes nothing");
  // The values below are those the loop left behind, which differ from the defaults, so a reset
  // would show as well as a toggle.
  store.send(GeneralSettingsFeature::SwitchToggled{});
  EXPECT_FALSE(stored(SharedKeys::highlightDeadlinesInToday));
  EXPECT_FALSE(stored(SharedKeys::showNewFeatures));
  EXPECT_TRUE(stored(SharedKeys::showDaySummary));
}

TEST(GeneralSettingsFeature, aValueWrittenElsewhereShowsWithoutAnAction) {
  Platform::SharedTesting::TemporaryHome home;
  const GeneralSettingsFeature::State state;
  // Written through a separate shared value after the state was made, which stands for a change
  // from another part of the program.
  Platform::Shared(SharedKeys::showNewFeatures).set(false);
  EXPECT_FALSE(state.showNewFeatures.value());
}

TEST(AppearanceFeature, designButtonsStoreTheDesignsStoredText) {
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestStore<AppearanceFeature> store{AppearanceFeature::State{}};
  EXPECT_EQ(Platform::Shared(SharedKeys::fontDesign).value(), "rounded");
  EXPECT_EQ(store.state().fontFactor.value(), 1.0);
  // The standard design is stored as "default", not under its own name. The list begins away from
  // the initial "rounded" and ends on it, so a button that stored nothing could not pass.
  const std::pair<FontDesign, const char*> cases[] = {{FontDesign::monospaced, "monospaced"},
                                                      {FontDesign::serif, "serif"},
                                                      {FontDesign::standard, "default"},
                                                      {FontDesign::standard, "default"},  // again: the same text
                                                      {FontDesign::rounded, "rounded"}};
  for (const auto& [design, text] : cases) {
    // No state change is described for the tap; its effect is checked in the shared preference.
    store.send(AppearanceFeature::FontDesignButtonTapped{design});
    EXPECT_EQ(Platform::Shared(SharedKeys::fontDesign).value(), text);
  }
  EXPECT_EQ(store.state().accentColor, AppearanceFeature::initialAccentColor());
}
