/*
 * Checks the time, project and calendar pickers on two levels. The plain tests mainly call the
 * static functions that build options, entries and sections, with fixed input, and compare
 * flattened text. The PickerPanel tests put a picker into a selector button's panel over a sheet,
 * choose a row by click or key, and check that the choice is reported and that the panel closes
 * while the sheet stays. The shared lists are filled before a panel opens, so the picker finds
 * them when it is built.
 */
#include <gmock/gmock.h>

#include <set>

#include "app/Sources/Components/CalendarPicker.hpp"
#include "app/Sources/Components/PickerListView.hpp"
#include "app/Sources/Components/ProjectPicker.hpp"
#include "app/Sources/Components/TimePickerView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Tests/Components/PickerTestSupport.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/KeyedGrid.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/StackLayout.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::civil;
using Vorna::Testing::harness;
using Vorna::Testing::PinnedNow;
using Vorna::Testing::PinnedZone;
using Vorna::Testing::press;
using Platform::Date;
using ZelCore::AccessRole;
using ZelCore::Area;
using ZelCore::CalendarSource;
using ZelCore::Project;
using ZelCore::UserCalendar;
namespace UI = Platform::UI;

std::vector<std::string> texts(const std::vector<Date>& dates) {
  std::vector<std::string> out;
  for (const Date& d : dates) out.push_back(TimePickerView::timeText(Platform::Calendar::current(), d));
  return out;
}

// Equal neighbours fail too, so one pass catches both disorder and duplicates. An empty list or a
// single date passes, as the loop starts at index 1.
bool strictlyAscending(const std::vector<Date>& dates) {
  for (std::size_t i = 1; i < dates.size(); ++i) {
    if (!(dates[i - 1] < dates[i])) return false;
  }
  return true;
}

// A day has 24 * 4 = 96 quarter hours. In spring the four from 02:00 to 02:45 don't exist and
// merge with 03:00, leaving 92 rows; in autumn the repeated hour adds none, so 96 rows stand for
// 100 quarter hours.
TEST(TimePicker, StartTimesListEachQuarterHourOfTheDayOnceAcrossClockChanges) {
  const PinnedZone zone("Europe/Berlin");
  const auto calendar = Platform::Calendar::current();
  struct Case {
    const char* name;
    Date day;
    std::size_t rows;
    std::vector<std::string> around;  // the rows from index 7 on
  };
  const Case cases[] = {
      {"an ordinary day", civil(2026, 3, 10, 17), 96, {"01:45", "02:00", "02:15", "02:30", "02:45", "03:00"}},
      // The clock goes from 02:00 to 03:00: the four quarter hours in the gap fall onto 03:00.
      {"the day the clock goes forward", civil(2026, 3, 29, 12), 92, {"01:45", "03:00", "03:15", "03:30", "03:45", "04:00"}},
      // The clock goes from 03:00 back to 02:00: each repeated quarter hour at its first time.
      {"the day the clock goes back", civil(2026, 10, 25, 12), 96, {"01:45", "02:00", "02:15", "02:30", "02:45", "03:00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto options = TimePickerView::startTimeOptions(calendar, c.day);
    ASSERT_EQ(options.size(), c.rows);
    EXPECT_TRUE(strictlyAscending(options));
    std::set<std::string> keys;
    // A set drops repeated keys, so equal sizes mean that each row has a key of its own; the panel
    // tests look rows up by these keys.
    for (const Date& d : options) keys.insert(TimePickerView::key(d));
    EXPECT_EQ(keys.size(), options.size());
    const auto shown = texts(options);
    EXPECT_EQ(shown.front(), "00:00");
    EXPECT_EQ(shown.back(), "23:45");
    // Index 7 is 7 * 15 minutes after midnight, 01:45, the last row before the hour that a clock
    // change skips or repeats.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 7, shown.begin() + 13), c.around);
  }
}

// The list runs from a quarter hour after the start to a quarter hour before the same time next
// day: 96 - 1 = 95 rows, as the start itself would be an end of zero length.
TEST(TimePicker, EndTimesCountFromTheStartWithTheirDurations) {
  const PinnedZone zone("Europe/Berlin");
  const auto calendar = Platform::Calendar::current();
  const Date start = civil(2026, 3, 10, 9);
  const auto options = TimePickerView::endTimeOptions(calendar, start);
  ASSERT_EQ(options.size(), 95u);
  EXPECT_EQ(texts(options).front(), "09:15");
  EXPECT_EQ(texts(options).back(), "08:45");
  EXPECT_EQ(options.back(), civil(2026, 3, 11, 8, 45));
  struct Case {
    Date end;
    std::string label;
  };
  // Seconds are cut off, so 30 seconds give 0m. Otherwise a zero part is left out: 60 minutes read
  // 1h and 15 read 15m, while 1425 minutes are 23 * 60 + 45, 23h45m.
  const Case cases[] = {{civil(2026, 3, 10, 9, 0, 30), "0m"},  {civil(2026, 3, 10, 9, 15), "15m"},
                        {civil(2026, 3, 10, 10), "1h"},         {civil(2026, 3, 10, 10, 30), "1h30m"},
                        {civil(2026, 3, 11, 8, 45), "23h45m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TimePickerView::durationLabel(start, c.end)->localizedText(), c.label);
  }
  EXPECT_FALSE(TimePickerView::durationLabel(std::nullopt, start).has_value());
}

TEST(TimePicker, OpensOnTheSelectedTimeElseTheOneNearestNow) {
  const PinnedZone zone("Europe/Berlin");
  const auto calendar = Platform::Calendar::current();
  // Halfway between two rows, 450 seconds after 10:00 and 450 before 10:15, which brings the tie
  // rule into play.
  const Date now = civil(2026, 3, 10, 10, 7, 30);
  const auto today = TimePickerView::startTimeOptions(calendar, now);
  struct Case {
    const char* name;
    std::vector<Date> options;
    std::optional<Date> selected;
    Date target;
  };
  // A selection counts only if it is listed: 16:07 is not rounded to 16:00 but ignored, and now
  // decides, giving 10:00. On another day the nearest row is the end facing now: the first for a
  // later day, the last for an earlier one. An empty list hands back now itself.
  const Case cases[] = {
      {"a listed selection", today, civil(2026, 3, 10, 14, 30), civil(2026, 3, 10, 14, 30)},
      {"an unlisted selection: nearest to now, the earlier on a tie", today, civil(2026, 3, 10, 16, 7),
       civil(2026, 3, 10, 10)},
      {"a future day", TimePickerView::startTimeOptions(calendar, civil(2026, 3, 12)), std::nullopt, civil(2026, 3, 12)},
      {"a past day", TimePickerView::startTimeOptions(calendar, civil(2026, 3, 8)), std::nullopt,
       civil(2026, 3, 8, 23, 45)},
      {"an end list starting later", TimePickerView::endTimeOptions(calendar, civil(2026, 3, 12, 9)), std::nullopt,
       civil(2026, 3, 12, 9, 15)},
      {"nothing listed", {}, std::nullopt, now},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TimePickerView::scrollTarget(c.options, c.selected, now), c.target);
  }
}

// Shows a picker in a selector's panel, itself over a sheet, so a test can tell closing the one
// from closing the other. Members are built in declaration order, so the zone is pinned before
// civil() works out now.
struct PickerPanel : testing::Test {
  PickerPanel() { Vorna::loadEnglishStrings(); }
  Platform::SharedTesting::TemporaryHome home;
  PinnedZone zone{"Europe/Berlin"};
  PinnedNow now{civil(2026, 3, 10, 10, 7, 30)};
  QWidget window;
  int dismissals = 0;

  // A selector button over a sheet, its panel open on `content`.
  template <class Make>
  ZelSelectorButton& open(Make make) {
    harness().show(window, {700, 700});
    auto sheet = std::make_unique<QWidget>();
    auto* layout = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 0}, sheet.get());
    // The sheet widget is the parent and so owns the selector. Moving the unique_ptr below doesn't
    // relocate the widget, and the raw pointer stays valid as long as the sheet lives.
    selector = new ZelSelectorButton({.button = {.icon = "calendar", .title = "Open"},
                                      .selectorContent = make,
                                      .onDismiss = [this] { ++dismissals; }},
                                     sheet.get());
    layout->add(selector);
    sheetHandle = UI::OverlayHost::of(window).presentSheet(std::move(sheet), {.minimumSize = {300, 200}});
    harness().settle();
    UI::Testing::click(selector->button());
    harness().settle();
    return *selector;
  }
  // Searches below the panel's content, which has to hold a W: call it after open(), with the type
  // its maker returned, since the result is dereferenced directly.
  template <class W>
  W& content() {
    return *selector->panelContent()->findChild<W*>();
  }
  // Called after a choice. One dismissal and an unselected button show that the panel closed; the
  // open handle and an overlay count of 1 show that the sheet alone is left.
  void expectOnlyThePanelClosed() {
    harness().settle();
    harness().settle();
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(selector->isSelected());
    EXPECT_TRUE(sheetHandle.isOpen());
    EXPECT_EQ(UI::OverlayHost::of(window).openCount(), 1);
  }
  ~PickerPanel() override {
    // The destructor's body runs before any member is destroyed, so the sheet is dismissed while
    // the window and the pinned zone still exist.
    sheetHandle.dismiss();
    harness().settle();
  }
  ZelSelectorButton* selector = nullptr;
  UI::SheetHandle sheetHandle;
};

TEST_F(PickerPanel, ATimeRowReportsItsTimeOnceAndClosesOnlyItsPanel) {
  std::vector<Date> chosen;
  open([&] {
    return std::make_unique<TimePickerView>(TimePickerView::Props{.selectedDate = civil(2026, 3, 10, 14, 30),
                                                                  .startDate = civil(2026, 3, 10, 8),
                                                                  .onClear = [] {},
                                                                  .onTimeSelected = [&](Date d) { chosen.push_back(d); }});
  });
  auto& picker = content<TimePickerView>();
  // The whole day is listed, 96 rows, and not the 95 end times that would count from startDate.
  EXPECT_EQ(picker.list().keys().size(), 96u);
  ASSERT_NE(picker.clearButton(), nullptr);
  EXPECT_TRUE(picker.clearButton()->isVisible());
  auto* selected = picker.list().row(TimePickerView::key(civil(2026, 3, 10, 14, 30)));
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->mark(), std::optional<std::string>("checkmark.circle.fill"));
  // Opened centred on the selected time.
  const QRectF shown = picker.list().scrollView().visibleRect();
  EXPECT_TRUE(shown.contains(QPointF(shown.center().x(), selected->geometry().center().y())));
  UI::Testing::click(*picker.list().row(TimePickerView::key(civil(2026, 3, 10, 14, 45))));
  EXPECT_EQ(chosen, std::vector<Date>{civil(2026, 3, 10, 14, 45)});
  expectOnlyThePanelClosed();
}

TEST_F(PickerPanel, AProjectRowHandsOverItsProjectOnceAndClosesOnlyItsPanel) {
  Platform::Shared(SharedKeys::allAreas).set({Area("", "", "folder", "A", 0, true, false, "Work")});
  Platform::Shared(SharedKeys::allProjects)
      .set({Project("A", false, "FE3131", std::nullopt, "", "folder", "P", 0, false, false, "", {}, "Plans")});
  std::vector<std::string> chosen;
  open([&] {
    return std::make_unique<ProjectPicker>(
        ProjectPicker::Props{.onProjectSelected = [&](const Project& p) { chosen.push_back(p.id); }});
  });
  auto& picker = content<ProjectPicker>();
  // The Inbox is listed without being stored, and a header's key carries the prefix area:, which
  // sets it apart from the project rows.
  EXPECT_EQ(picker.list().keys(), (std::vector<std::string>{"inbox", "area:A", "P"}));
  // Return chooses as a click does, and closes the panel as well.
  auto* row = picker.list().row("P");
  row->setFocus();
  press(*row, Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<std::string>{"P"});
  expectOnlyThePanelClosed();
}

TEST_F(PickerPanel, TheListIsOneTabStopAndTheArrowsPassOverHeaders) {
  Platform::Shared(SharedKeys::allAreas).set({Area("", "", "folder", "A", 0, true, false, "Work")});
  Platform::Shared(SharedKeys::allProjects)
      .set({Project("A", false, "FE3131", std::nullopt, "", "folder", "P", 0, false, false, "", {}, "Plans"),
            Project("A", false, "FE3131", std::nullopt, "", "folder", "Q", 1, false, false, "", {}, "Quests")});
  open([] { return std::make_unique<ProjectPicker>(ProjectPicker::Props{.selectedProjectID = "Q"}); });
  auto& picker = content<ProjectPicker>();
  std::vector<std::string> tabStops;
  // Looks at headers as well as rows: a single tab stop means that Tab passes the whole list in
  // one step and the arrows move inside it.
  for (const auto& key : picker.list().keys()) {
    if (picker.list().item(key)->focusPolicy() & Qt::TabFocus) tabStops.push_back(key);
  }
  EXPECT_EQ(tabStops, std::vector<std::string>{"Q"});  // entered on the selected row
  // The order is inbox, area:A, P, Q, so the first Up goes from Q to P and the second has to skip
  // the header to land on inbox.
  ASSERT_TRUE(picker.list().grid().focusCell("Q"));
  press(*picker.list().row("Q"), Qt::Key_Up);
  EXPECT_EQ(picker.list().grid().focusedKey(), std::optional<std::string>("P"));
  press(*picker.list().row("P"), Qt::Key_Up);
  EXPECT_EQ(picker.list().grid().focusedKey(), std::optional<std::string>("inbox"));
}

// Fills the fields the entry tests don't look at with fixed values. base is set for the stored
// Inbox, which is expected as a built-in and not again under its area.
Project project(std::string id, std::string area, std::int64_t index, std::string title, bool completed = false,
                bool base = false) {
  return Project(std::move(area), base, "3E95FF", std::nullopt, "", "folder", std::move(id), index, completed, false,
                 "", {}, std::move(title));
}

// Writes areas in brackets to tell them from projects, so one flat list shows order and nesting.
// An entry without an area has to hold a project.
std::vector<std::string> ids(const std::vector<ProjectPicker::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.area ? "[" + e.area->id + "]" : e.project->id);
  return out;
}

TEST(ProjectPickerEntries, BuiltInsThenAreasByIndexWithTheirOpenProjects) {
  const Platform::SharedTesting::TemporaryHome home;
  // Home and Garden share index 1, Kitchen sink and Attic index 0; both pairs are expected in
  // stored order, not by title. Left out are Empty, which has no projects, the completed Done, the
  // Inbox copy, and Lost, whose area X does not exist.
  Platform::IdentifiedArray<Area> areas{Area("", "", "briefcase", "W", 2, true, false, "Work"),
                                        Area("", "", "house", "H", 1, true, false, "Home"),
                                        Area("", "", "leaf", "G", 1, true, false, "Garden"),
                                        Area("", "", "tray", "E", 0, true, false, "Empty")};
  Platform::IdentifiedArray<Project> projects{
      project("w2", "W", 5, "Budget"), project("w1", "W", 1, "Launch"), project("h1", "H", 0, "Kitchen sink"),
      project("g1", "G", 0, "Roses"),  project("h2", "H", 0, "Attic"),  project("done", "H", 2, "Done", true),
      project("inbox", "H", 9, "Inbox copy", false, true),               project("lost", "X", 0, "Lost")};
  struct Case {
    const char* name;
    ProjectPicker::Props props;
    std::vector<std::string> listed;
  };
  // Search ignores case and looks inside titles: ATT finds Attic, while "in" finds Inbox and
  // Kitchen sink but not Today, which drops out although showToday is set.
  const Case cases[] = {
      {"no built-ins but the Inbox", {}, {"inbox", "[H]", "h1", "h2", "[G]", "g1", "[W]", "w1", "w2"}},
      {"every built-in",
       {.showToday = true, .showCompleted = true, .showDeleted = true},
       {"today", "inbox", "completed", "deleted", "[H]", "h1", "h2", "[G]", "g1", "[W]", "w1", "w2"}},
      {"a search keeps matching rows and drops emptied areas", {.searchText = "ATT"}, {"[H]", "h2"}},
      {"a search matches built-ins too", {.showToday = true, .searchText = "in"}, {"inbox", "[H]", "h1"}},
      {"a search matching nothing", {.searchText = "zzz"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(ProjectPicker::entries(areas, projects, c.props)), c.listed);
  }
  const Project today = ProjectPicker::todayProject();
  EXPECT_EQ(today.id, "today");
  EXPECT_EQ(today.areaID, "noArea");
  EXPECT_EQ(today.icon, "star.fill");
  EXPECT_EQ(today.title, "Today");
}

UserCalendar calendar(std::string id, AccessRole role, CalendarSource source, bool visible = true) {
  UserCalendar c(role, "3E95FF", id, "Calendar " + id, std::move(source));
  c.isVisible = visible;
  return c;
}

std::vector<std::string> shape(const std::vector<CalendarPicker::Section>& sections) {
  std::vector<std::string> out;
  for (const auto& s : sections) {
    out.push_back(s.email ? *s.email : "local");
    for (const auto& c : s.calendars) out.push_back(" " + c.id);
  }
  return out;
}

TEST(CalendarPickerSections, WritableCalendarsOfTheSourceGroupedByAccount) {
  const auto local = CalendarSource::appleCalendar();
  const auto ann = CalendarSource::googleCalendar("ann@example.com");
  const auto bob = CalendarSource::googleCalendar("Bob@example.com");
  // Owners and writers can write, so the reader a2 and the freeBusyReader l2 are left out, while
  // a3 is listed although it is not visible. Within an account the stored order holds: a1 before
  // a3, l1 before l3.
  const Platform::IdentifiedArray<UserCalendar> calendars{
      calendar("a1", AccessRole::owner, ann),          calendar("l1", AccessRole::writer, local),
      calendar("b1", AccessRole::writer, bob),         calendar("a2", AccessRole::reader, ann),
      calendar("l2", AccessRole::freeBusyReader, local), calendar("a3", AccessRole::writer, ann, false),
      calendar("l3", AccessRole::owner, local)};
  struct Case {
    const char* name;
    std::optional<CalendarSource> source;
    std::vector<std::string> shown;
  };
  // Accounts sort by character code, where B (66) comes before a (97). A source narrows the list
  // to its own section, and without writable calendars there is no header either.
  const Case cases[] = {
      {"every provider: this computer first, then accounts by e-mail (capitals first)",
       std::nullopt,
       {"local", " l1", " l3", "Bob@example.com", " b1", "ann@example.com", " a1", " a3"}},
      {"this computer only", local, {"local", " l1", " l3"}},
      {"one account only", ann, {"ann@example.com", " a1", " a3"}},
      {"an account without writable calendars", CalendarSource::googleCalendar("none@example.com"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape(CalendarPicker::sections(calendars, c.source)), c.shown);
  }
}

TEST_F(PickerPanel, ThePickedCalendarIsMarkedReportedAndItsPanelClosed) {
  Platform::Shared(SharedKeys::allCalendars)
      .set({calendar("l1", AccessRole::writer, CalendarSource::appleCalendar()),
            calendar("a1", AccessRole::owner, CalendarSource::googleCalendar("ann@example.com"))});
  std::vector<std::string> picked;
  open([&] {
    return std::make_unique<CalendarPicker>(CalendarPicker::Props{
        .selectedCalendarID = "a1", .onCalendarSelection = [&](const std::string& id) { picked.push_back(id); }});
  });
  auto& picker = content<CalendarPicker>();
  EXPECT_EQ(picker.list().keys(), (std::vector<std::string>{"local", "l1", "account:ann@example.com", "a1"}));
  EXPECT_EQ(picker.list().item("local")->accessibleName(), "On This Computer");
  EXPECT_TRUE(picker.list().row("a1")->mark().has_value());
  EXPECT_FALSE(picker.list().row("l1")->mark().has_value());
  UI::Testing::click(*picker.list().row("l1"));
  EXPECT_EQ(picked, std::vector<std::string>{"l1"});
  EXPECT_EQ(picker.selectedCalendarID(), "l1");
  expectOnlyThePanelClosed();
}

TEST(CalendarPickerEmpty, SaysSoWhenNoCalendarCanBeWritten) {
  const Platform::SharedTesting::TemporaryHome home;
  Vorna::loadEnglishStrings();
  // One calendar is stored but can only be read, so the empty text comes from the filter on roles
  // and not from an empty store.
  Platform::Shared(SharedKeys::allCalendars)
      .set({calendar("r", AccessRole::reader, CalendarSource::appleCalendar())});
  CalendarPicker picker({});
  EXPECT_TRUE(picker.list().showsEmptyText());
  EXPECT_TRUE(picker.list().keys().empty());
  EXPECT_EQ(picker.sizeHint(), QSize(200, 480));
}

}  // namespace
