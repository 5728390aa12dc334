#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/RecurrenceSelectionFeature.hpp"
#include "platform/Feature/TestStore.hpp"

namespace Vorna {
namespace {

using Feature = RecurrenceSelectionFeature;

TEST(RecurrenceSelectionFeature, StateHoldsTheConstantPresetsAndWhatWasChosen) {
  const std::vector<std::string> presets{"Daily", "Weekly", "Monthly", "Yearly", "Custom..."};
  const Feature::State none(std::nullopt, std::nullopt);
  EXPECT_EQ(none.intervals, presets);
  EXPECT_EQ(none.selectedInterval, "");
  EXPECT_EQ(Feature::State().intervals, presets);
  const Feature::State weekly(std::string("weekly"), Platform::Date(1000));
  EXPECT_EQ(weekly.intervals, presets);
  EXPECT_EQ(weekly.selectedInterval, "weekly");
  // Every field counts, the start date as an optional.
  EXPECT_NE(Feature::State(std::string("weekly"), std::nullopt), weekly);
  EXPECT_NE(Feature::State(std::string("Weekly"), Platform::Date(1000)), weekly);
  EXPECT_EQ(Feature::State(std::string("weekly"), Platform::Date(1000)), weekly);
}

TEST(RecurrenceSelectionFeature, ATapRecordsTheEntryAsItCame) {
  Platform::TestStore<Feature> store(Feature::State(std::string("weekly"), Platform::Date(1000)));
  store.send(Feature::IntervalButtonTapped{"Monthly"}, [](auto& s) { s.selectedInterval = "Monthly"; });
  // The marked entry again: sent, nothing changes, no effect.
  store.send(Feature::IntervalButtonTapped{"Monthly"});
  store.send(Feature::IntervalButtonTapped{"Custom..."}, [](auto& s) { s.selectedInterval = "Custom..."; });
  // Any text is taken; the rows only ever send their own entries.
  store.send(Feature::IntervalButtonTapped{"Fortnightly"}, [](auto& s) { s.selectedInterval = "Fortnightly"; });
}

}  // namespace
}  // namespace Vorna
