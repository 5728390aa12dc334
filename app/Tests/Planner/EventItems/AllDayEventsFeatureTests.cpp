/*
 * Checks the defaults of an all-day row's state: its date is the pinned test time unless one is
 * passed, and its id differs from row to row. Sending OnAppear without an expected change asserts
 * that it alters nothing.
 */
#include <gtest/gtest.h>

#include "app/Sources/Planner/EventItems/AllDayEventsFeature.hpp"
#include "platform/Feature/FeatureTest.hpp"

using Vorna::AllDayEventsFeature;

struct AllDayEventsFeatureTest : Platform::FeatureTest {};

TEST_F(AllDayEventsFeatureTest, aRowMadeWithoutADayStandsOnNowAndAppearingChangesNothing) {
  const AllDayEventsFeature::State now;
  EXPECT_EQ(now.date, pinnedDate);
  EXPECT_EQ(now.hourHeight, 60);
  EXPECT_EQ(now.id.size(), 36U);
  const AllDayEventsFeature::State other(pinnedDate.addingTimeInterval(86400));
  EXPECT_EQ(other.date, pinnedDate.addingTimeInterval(86400));
  EXPECT_NE(other.id, now.id) << "each row has an identity of its own";
  auto store = testStore<AllDayEventsFeature>(now);
  store.send(AllDayEventsFeature::OnAppear{});
}
