/*
 * Drives the calendar selection feature through a test store, without any view, and checks what
 * each action does to the shared calendar list, the shared default id and the widget reloads. A
 * test first writes the shared list, then makes a store, sends an action and spells out the state
 * change it expects. The store gets the fixture's own widget center as a dependency, so the test
 * can read the reloads the feature asked for. The grouping functions need no store and are called
 * directly with a list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarSelectionFeature.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Shared/Shared.hpp"

using Vorna::CalendarSelectionFeature;
using Feature = CalendarSelectionFeature;
using ZelCore::UserCalendar;
using Calendars = Platform::IdentifiedArray<UserCalendar>;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

UserCalendar calendar(std::string id, ZelCore::CalendarSource source, bool visible = true,
                      ZelCore::AccessRole role = ZelCore::AccessRole::owner) {
  // The id is copied here, not moved, because the same call also builds the title from it and
  // arguments have no fixed order of evaluation.
  UserCalendar made(role, "4285F4", id, "Title " + id, std::move(source));
  made.isVisible = visible;
  return made;
}
UserCalendar local(std::string id, bool visible = true) {
  return calendar(std::move(id), ZelCore::CalendarSource::appleCalendar(), visible);
}
UserCalendar google(std::string id, std::string email) {
  return calendar(std::move(id), ZelCore::CalendarSource::googleCalendar(std::move(email)));
}

// Compared as a whole vector, so the order counts as well as the three kinds.
const std::vector<std::string> allThreeKinds{"com.kobrant.widgets.today-tasks", "com.kobrant.widgets.up-next",
                                             "com.kobrant.widgets.project-tasks"};

struct CalendarSelectionFeatureTest : Platform::FeatureTest {
  std::shared_ptr<Platform::WidgetCenter> widgets = std::make_shared<Platform::WidgetCenter>();
  Platform::TestStore<Feature> makeStore() {
    return testStore<Feature>(Feature::State{}, [this](Platform::DependencyValues& deps) {
      deps.set<Platform::WidgetCenterKey>(widgets);
    });
  }
};

}  // namespace

TEST_F(CalendarSelectionFeatureTest, toggleFlipsOnlyTheNamedCalendarThenReloadsTheThreeWidgetKindsInOrder) {
  struct Row {
    const char* name;
    std::string id;
    std::vector<bool> visibleAfter;  // "work", "home", "team"
  };
  const Row rows[] = {
      {"a shown calendar is hidden", "work", {false, false, true}},
      {"a hidden calendar shows again", "home", {true, true, true}},
      {"an unknown id changes nothing but still reloads", "gone", {true, false, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Written afresh for each row, so a flip made by the row before does not carry over. The start
    // is work shown, home hidden, team shown; toggling "work" therefore ends in false, false,
    // true.
    Platform::Shared(SharedKeys::allCalendars)
        .set(Calendars{local("work"), local("home", false), google("team", "ann@example.com")});
    // The fixture and its widget center serve all three rows; without this the second row would
    // also see the first row's reloads.
    widgets->clearRecordedReloads();
    auto store = makeStore();
    store.send(Feature::ToggleCalendarVisibility{row.id}, [&](Feature::State& s) {
      s.allCalendars.withLock([&](Calendars& calendars) {
        // Entry i belongs to the i-th calendar of the list, so a row needs one value for each
        // calendar set above.
        for (std::size_t i = 0; i < calendars.size(); ++i) calendars.mutableAt(i).isVisible = row.visibleAfter[i];
      });
    });
    EXPECT_EQ(widgets->recordedReloads(), allThreeKinds);
    store.finish();
  }
}

TEST_F(CalendarSelectionFeatureTest, anyListedCalendarBecomesTheDefaultAgainAndAgainWithoutReloads) {
  // "holidays" has the reader role, which shows that a calendar need not be owned to become the
  // default.
  Platform::Shared(SharedKeys::allCalendars)
      .set(Calendars{local("work"), calendar("holidays", ZelCore::CalendarSource::googleCalendar("ann@example.com"),
                                             true, ZelCore::AccessRole::reader)});
  auto store = makeStore();
  store.send(Feature::SelectDefaultCalendar{"work"}, [](Feature::State& s) { s.defaultCalendarID.set("work"); });
  // A click on the current default's star keeps it: no click takes the default away.
  store.send(Feature::SelectDefaultCalendar{"work"});
  store.send(Feature::SelectDefaultCalendar{"holidays"}, [](Feature::State& s) { s.defaultCalendarID.set("holidays"); });
  EXPECT_TRUE(widgets->recordedReloads().empty());
  EXPECT_EQ(Platform::Shared(SharedKeys::defaultCalendarID).value(), "holidays");
}

TEST(CalendarSelectionFeatureGroups, localCalendarsKeepTheListOrderAndAccountsSortByTheirExactText) {
  // Local and account calendars are mixed, and the accounts stand out of order, so a result that
  // merely kept the input order would fail.
  const Calendars calendars{google("b1", "bob@example.com"), local("l1"),        google("a1", "ann@example.com"),
                            google("z1", "Zed@example.com"), google("b2", "bob@example.com"), local("l2")};
  const auto ids = [](const std::vector<UserCalendar>& list) {
    std::vector<std::string> out;
    for (const UserCalendar& c : list) out.push_back(c.id);
    return out;
  };
  EXPECT_EQ(ids(Feature::appleCalendars(calendars)), (std::vector<std::string>{"l1", "l2"}));
  const auto accounts = Feature::googleCalendarsByAccount(calendars);
  // Asserted rather than expected, since the lines below index three accounts.
  ASSERT_EQ(accounts.size(), 3U);
  EXPECT_EQ(accounts[0].email, "Zed@example.com");  // upper case before every lower-case letter
  EXPECT_EQ(accounts[1].email, "ann@example.com");
  EXPECT_EQ(accounts[2].email, "bob@example.com");
  EXPECT_EQ(ids(accounts[2].calendars), (std::vector<std::string>{"b1", "b2"}));
  EXPECT_TRUE(Feature::appleCalendars(Calendars{google("a1", "ann@example.com")}).empty());
  EXPECT_TRUE(Feature::googleCalendarsByAccount(Calendars{local("l1")}).empty());
}
