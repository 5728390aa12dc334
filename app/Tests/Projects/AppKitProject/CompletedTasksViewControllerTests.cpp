/*
 * Checks the completed tasks list in two parts: the rule that gives a row its height, and how the
 * sections handed to the list become headers and rows. The second part passes sections in,
 * settles, and reads frames and rows back, then passes a shorter set to see which rows survive.
 */
#include "app/Tests/Projects/ProjectsTestSupport.hpp"

#include <gtest/gtest.h>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Projects/AppKitProject/CompletedTasksViewController.hpp"
#include "app/Sources/Projects/AppKitProject/SectionHeaderView.hpp"
#include "app/Sources/Tasks/TaskView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"

namespace Vorna::Testing {
namespace {

struct CompletedList : ProjectsTest {
  CompletedList() { loadEnglishStrings(); }
};

TEST(CompletedTasksRows, ARowIsItsContentRoundedUpButNeverBelowTheProposedHeight) {
  struct Case {
    double fitting, proposed, expected;
  };
  // 20.2 rounds up to 21, so a proposed 36 wins but a proposed 10 does not. Nothing fitted and
  // nothing proposed still gives 1, never 0.
  for (const auto& c : std::vector<Case>{{20.2, 36, 36}, {20.2, 10, 21}, {0, 0, 1}, {50, 44, 50}}) {
    EXPECT_EQ(CompletedTasksViewController::selfSizingHeight(c.fitting, c.proposed), c.expected) << c.fitting << " " << c.proposed;
  }
}

TEST_F(CompletedList, GroupsShowTheirTitleAndRowsWithTheirProjectAtTheScaledMinimum) {
  // Set before the list is built; the 66 expected below is 44 at 1.5.
  Platform::Shared(ZelCore::fontFactor).set(1.5);
  CompletedTasksViewController list;
  EXPECT_EQ(list.estimatedRowHeight(), 66);
  harness().show(list, {420, 500});
  list.setSections({});
  EXPECT_TRUE(list.headerFrames().empty());  // no empty-state row either

  // Only the first task is marked done, yet both get a row: the list shows what its sections hold.
  auto done = taskIn("A", "P", "P", 0);
  done.done = true;
  list.setSections({{"This Week", {done, taskIn("B", "P", "P", 1)}}, {"March 2026", {}}});
  harness().settle();
  const auto headers = list.headerFrames();
  ASSERT_EQ(headers.size(), 2u);
  const auto rows = list.rowFrames();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_GE(rows[0].height(), 66);
  EXPECT_EQ(rows[1].top(), rows[0].bottom() + CompletedTasksViewController::lineSpacing);
  EXPECT_GT(headers[1].top(), rows[1].bottom());  // the empty group still shows its header
  EXPECT_EQ(headers[0].height(), SectionHeaderView::preferredHeight());
  auto* row = list.rowOf("A");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->props().showProjectTitle);
  EXPECT_FALSE(row->props().showBackground);
  EXPECT_FALSE(row->props().store.state().completionDelay);
  // A new value keeps the row (and its store) of a task still listed.
  list.setSections({{"This Week", {done}}});
  // Compares pointers, so a rebuilt row with equal content would fail.
  EXPECT_EQ(list.rowOf("A"), row);
  EXPECT_EQ(list.rowOf("B"), nullptr);
  harness().snapshot(list, "completed-tasks-list-light");
  Platform::Shared(ZelCore::fontFactor).set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
