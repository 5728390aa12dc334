/*
 * Checks that WidgetCenter logs reload calls in order, writes "*" for a reload of everything, and
 * drops the oldest entries beyond its capacity.
 */
#include "platform/Intents/WidgetCenter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WidgetCenter, RecordsReloadsInOrderAndKeepsTheLatest) {
  Platform::WidgetCenter center;
  center.reloadTimelines("com.kobrant.widgets.today-tasks");
  center.reloadAllTimelines();
  center.reloadTimelines("com.kobrant.widgets.up-next");
  EXPECT_EQ(center.recordedReloads(),
            (std::vector<std::string>{"com.kobrant.widgets.today-tasks", "*", "com.kobrant.widgets.up-next"}));

  center.clearRecordedReloads();
  // Two more than fit: "0" and "1" fall out, so "2" is the first left and capacity + 1 the last.
  for (std::size_t i = 0; i < Platform::WidgetCenter::capacity + 2; ++i) {
    center.reloadTimelines(std::to_string(i));
  }
  const auto reloads = center.recordedReloads();
  ASSERT_EQ(reloads.size(), Platform::WidgetCenter::capacity);
  EXPECT_EQ(reloads.front(), "2");
  EXPECT_EQ(reloads.back(), std::to_string(Platform::WidgetCenter::capacity + 1));
}

}  // namespace
