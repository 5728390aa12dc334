/*
 * Checks two separate things: the table that links components to their log categories, and the
 * appearance state's starting values. The logging test compares the table row by row and then
 * writes through real loggers while a recorder listens. The appearance test changes the shared
 * text scale and looks at it through an existing state and a new one.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Models/ComponentLogCategory.hpp"
#include "app/Sources/Settings/AppearanceFeature.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/Utils/LoggingSubsystem.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/SharedTesting.hpp"

TEST(ComponentLogging, everyComponentLogsUnderItsTypeName) {
  const struct {
    std::string_view component;
    std::optional<std::string_view> category;
  } expected[] = {
      {"AuthStateManager", "AuthStateManager"},   {"FirebaseAuthClient", "FirebaseAuthClient"},
      {"ModelActorDatabase", "ModelActorDatabase"}, {"TaskDatabase", "TaskDatabase"},
      {"AreaDatabase", "AreaDatabase"},           {"ProjectDatabase", "ProjectDatabase"},
      {"SectionDatabase", "SectionDatabase"},     {"UserDatabase", "UserDatabase"},
      {"OnboardingFeature", "OnboardingFeature"}, {"TaskEditorFeature", "TaskEditorFeature"},
      {"TaskFeature", "TaskFeature"},             {"ProfileFeature", "ProfileFeature"},
      {"SettingsFeature", std::nullopt},          {"AppearanceFeature", std::nullopt},
  };
  // The loop below indexes the table by the length of the expected list, so differing sizes must
  // end the test here. A component added to the table needs a row above, in the same position.
  ASSERT_EQ(Vorna::componentLogging.size(), std::size(expected));
  // Created before the first entry is written and kept for the whole loop. Each category appears
  // in one row, so exactly two entries per category are expected.
  Platform::LogRecorder log;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].component);
    EXPECT_EQ(Vorna::componentLogging[i].component, expected[i].component);
    EXPECT_EQ(Vorna::componentLogging[i].category, expected[i].category);
    // Components without a category have no logger to try.
    if (!expected[i].category) continue;
    // Two instances log alike: nothing in an entry tells them apart.
    const auto first = ZelCore::loggerWithCategory(std::string(*expected[i].category));
    const auto second = ZelCore::loggerWithCategory(std::string(*expected[i].category));
    first.error("entry");
    second.error("entry");
    const auto entries = log.entries(std::string(*expected[i].category));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], entries[1]);
  }
  EXPECT_EQ(ZelCore::loggingSubsystem, "com.kobrant");
}

TEST(AppearanceFeature, startsFromThePaletteAndTheStoredTextScale) {
  Platform::SharedTesting::TemporaryHome home;
  const Vorna::AppearanceFeature::State fresh;
  EXPECT_EQ(fresh.accentColor, "3E95FF");
  EXPECT_EQ(fresh.fontFactor.value(), 1.0);

  Platform::Shared{ZelCore::fontFactor}.set(1.25);
  EXPECT_EQ(fresh.fontFactor.value(), 1.25);  // one value for every holder
  // Drops the values held in memory but not the stored ones. The new state below therefore has to
  // read 1.25 from storage, where a lost write would give the default 1.0.
  Platform::SharedTesting::resetAllKeys();
  EXPECT_EQ(Vorna::AppearanceFeature::State{}.fontFactor.value(), 1.25);  // read back from storage
}
