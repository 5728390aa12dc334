#include <gmock/gmock.h>

#include <QThread>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Navigation/DetailColumn.hpp"
#include "app/Sources/Today/TodayView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using Vorna::DetailColumnFeature;
using Vorna::Panel;
using Vorna::Testing::harness;

// Only changes of the sidebar's page to a project page ask for a project; the built-in lists are
// used so that no store is read.
TEST(DetailColumnView, AsksForAProjectPageOnlyWhenThePageChangesToOne) {
  const Platform::SharedTesting::TemporaryHome home;
  Platform::Shared<Panel> page{Vorna::SharedKeys::selectedPage};
  // The Today pane writes the page of what it shows back (a built-in list's project id becomes that
  // list's page), so the column starts on Today, where the pane writes nothing.
  page.set(Panel(Panel::Kind::today));
  auto store = Platform::makeStore<DetailColumnFeature>(DetailColumnFeature::State(page));
  QWidget window;
  auto* column = new Vorna::DetailColumn(store, &window);
  harness().show(window, {700, 500});
  column->resize(700, 500);
  harness().settle();
  EXPECT_FALSE(store.state().projectState.has_value());

  struct Step {
    Panel page;
    std::optional<std::string> shownID;
  };
  const Step steps[] = {
      {Panel(Panel::Kind::today), std::nullopt},
      {Panel(Panel::Kind::inbox), "inbox"},  // the pane shows the inbox and writes its project page
      {Panel::project("deleted"), "deleted"},
      {Panel(Panel::Kind::recentlyDeleted), "deleted"},  // other pages leave the last project page
      {Panel::project("completed"), "completed"},
      {Panel::project("inbox"), "inbox"},
  };
  // The load runs off the main thread: wait (a bounded while) for the page it should show.
  const auto settleUntil = [&](const std::optional<std::string>& id) {
    for (int i = 0; i < 200; ++i) {
      harness().settle();
      const auto& shown = store.state().projectState;
      if ((shown ? std::optional(shown->id) : std::nullopt) == id) return;
      QThread::msleep(5);
    }
  };
  for (const auto& s : steps) {
    page.set(s.page);
    settleUntil(s.shownID);
    SCOPED_TRACE(s.shownID.value_or("none"));
    ASSERT_EQ(store.state().projectState.has_value(), s.shownID.has_value());
    if (s.shownID) {
      EXPECT_EQ(store.state().projectState->id, *s.shownID);
    }
  }
}

TEST(DetailColumnView, IsAtLeast600WideAndShowsTheTodayPage) {
  const Platform::SharedTesting::TemporaryHome home;
  auto store = Platform::makeStore<DetailColumnFeature>(
      DetailColumnFeature::State(Platform::Shared<Panel>{Vorna::SharedKeys::selectedPage}));
  Vorna::DetailColumn column(store);
  EXPECT_EQ(column.minimumSizeHint().width(), 600);
  EXPECT_EQ(column.minimumWidth(), 600);
  EXPECT_EQ(column.todayView().accessibleName(), "Today");
}

}  // namespace
