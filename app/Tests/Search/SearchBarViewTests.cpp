/*
 * Drives the search bar and its result rows as real widgets, with typing, clicks, wheel turns and
 * time all simulated. A test first writes the shared workspace values, then builds a stage, whose
 * bar reads them, types a query and moves the test clock past the typing delay before it looks at
 * the rows. Choosing a row or pressing Escape is checked through the same shared values, so a test
 * that repeats its steps has to reset them. Event hits come from a simple substring search put in
 * by the fixture, except in the one test that restores the program's own. The snapshot tests
 * repeat their scenes in light and dark, most of them at two text sizes as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Search/SearchBarView.hpp"
#include "app/Sources/Search/SearchSuggestionView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "app/Tests/Today/TodayFixture.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/UI/OverlayScrollBar.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using ZelCore::Appearance;
namespace UT = Platform::UI::Testing;

// Builds an hour-long event (3600 seconds) in the Apple calendar "work". The id also gives the
// eventID, so "E1" becomes "ev-E1", which is why it is copied here while title and notes are
// moved. Tests that need another calendar or colour change the returned value.
ZelCore::Event event(std::string id, Platform::Date start, std::string title, std::string notes = "") {
  ZelCore::Event e;
  e.id = id;
  e.eventID = "ev-" + id;
  e.title = std::move(title);
  e.notes = std::move(notes);
  e.calendarID = "work";
  e.source = ZelCore::CalendarSource::appleCalendar();
  e.startDate = start;
  e.endDate = start.addingTimeInterval(3600);
  return e;
}

// Sets process-wide defaults in its constructor, so they are in place before a test body builds a
// widget. The members a test uses for time, the loop and the clock, come from the base class.
struct SearchBarViewTest : Platform::FeatureTest {
  // Finds the events whose title or notes hold the query, scored above every task.
  EventSearchKey::Value eventSearch = [](const std::vector<ZelCore::Event>& events, const auto&,
                                         const EventSearchOptions& options) {
    std::vector<EventSearchHit> hits;
    for (const auto& e : events) {
      // The comparison is case-sensitive: "the" finds "Review the launch plan", but "weekly" would
      // not find "Weekly review". An empty query is found at position 0 and so would match every
      // event.
      const bool inTitle = e.title.find(options.query) != std::string::npos;
      const bool inNotes = e.notes.find(options.query) != std::string::npos;
      if (!inTitle && !inNotes) continue;
      // matchedInNotes is set whenever the notes hold the query, even if the title holds it too,
      // as "the" does in both texts of E1. The calendar title and colour are fixed here and do not
      // depend on the shared calendars.
      hits.push_back({.id = e.id, .title = e.title, .notes = e.notes, .startDate = e.startDate, .calendarID = "work",
                      .calendarTitle = "Work calendar", .calendarColor = "#FF2D55", .score = 30,
                      .matchedInNotes = inNotes});
    }
    return hits;
  };

  SearchBarViewTest() {
    // Zone and locale are pinned because the tests compare written-out dates. The day depends on
    // the zone: pinnedDate reads as November 14, and an event three hours later as November 15.
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    // The current defaults are read, two entries replaced and the whole set written back, so the
    // other dependencies keep their values.
    auto values = Platform::DependencyValues::processDefault();
    values.set<EventSearchKey>(eventSearch);
    values.set<AppleCalendarControlKey>(std::make_shared<AppleCalendarControl>(false));
    Platform::DependencyValues::setProcessDefault(values);
  }
  // Undoes the process-wide settings that would otherwise reach the next test. Several tests end
  // with the font factor at 1.4, which would change the row heights measured elsewhere.
  ~SearchBarViewTest() override {
    Platform::Shared(ZelCore::fontFactor).set(1.0);
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }

  // Fills the shared projects, tasks and events, and has to run before the query is typed. Of the
  // two events only E1 holds "the", and neither holds "electricity", so tests can choose whether
  // an event appears among the hits.
  static void loadWorkspace() {
    const TodayFixture fixture = TodayFixture::make(pinnedDate, berlin());
    Platform::Shared(SharedKeys::allProjects).set(fixture.projects);
    Platform::Shared(SharedKeys::allTasks).set(fixture.tasks);
    Platform::Shared(SharedKeys::allEvents)
        .set(Platform::IdentifiedArray<ZelCore::Event>{
            event("E1", pinnedDate.addingTimeInterval(3 * 3600), "Review the launch plan",
                  "Bring the printed slides and the numbers for the quarterly budget review"),
            event("E2", pinnedDate.addingTimeInterval(86'400), "Lunch")});
  }

  // A window with one search bar in it. The bar is a child of the window, so the plain pointer
  // stays valid as long as the stage lives and must not be deleted.
  struct Stage {
    QWidget window;
    SearchBarView* bar = nullptr;
    explicit Stage(Appearance appearance = Appearance::light, QSize size = {620, 640}) {
      // The appearance is set on the window before the bar exists, so the bar is built under the
      // right theme from the start.
      Theme::setAppearance(window, appearance);
      auto* layout = new QVBoxLayout(&window);  // owned by the window
      layout->setContentsMargins(0, 0, 0, 0);
      bar = new SearchBarView({}, &window);
      // With an alignment given, the layout leaves the bar at its own size instead of stretching
      // it over the window, so the card's height can follow its content.
      layout->addWidget(bar, 0, Qt::AlignHCenter | Qt::AlignTop);
      harness().show(window, size);
    }
  };

  // The loop runs first because its queued work may change the widgets that the harness then
  // settles.
  void settle() {
    loop.runUntilIdle();
    harness().settle();
  }
  // Types the text and advances the clock by exactly the bar's typing delay of 250 ms. Without the
  // advance the list would not yet show the new results.
  void search(Stage& stage, const QString& text) {
    UT::type(stage.bar->field(), text);
    loop.advance(*clock, 250ms);
    settle();
  }
};

TEST_F(SearchBarViewTest, ItOpensFocusedAndEmptyAndListsWhatIsTyped) {
  loadWorkspace();
  Stage stage;
  settle();
  EXPECT_TRUE(stage.bar->field().hasFocus());
  EXPECT_EQ(stage.bar->field().accessibleName(), "Search");
  EXPECT_EQ(stage.bar->field().placeholderText(), "Search");
  EXPECT_TRUE(stage.bar->field().text().isEmpty());
  EXPECT_FALSE(stage.bar->showsList());
  EXPECT_DOUBLE_EQ(stage.bar->cardRect().width(), SearchBarView::width);
  // Measured before anything is typed, as the base for the open height and for the check that the
  // card shrinks back.
  const double closedHeight = stage.bar->cardRect().height();

  UT::type(stage.bar->field(), "the");
  // 249 ms and then 1 ms more make up the 250 ms delay, which pins the limit from both sides.
  loop.advance(*clock, 249ms);
  settle();
  EXPECT_FALSE(stage.bar->showsList());  // nothing before the wait is over
  loop.advance(*clock, 1ms);
  settle();
  ASSERT_TRUE(stage.bar->showsList());
  const auto& suggestions = stage.bar->store().state().suggestions;
  // The list stops at 50 entries with events counted in, so here it holds E1 and 49 tasks.
  ASSERT_EQ(suggestions.size(), 50U);
  EXPECT_EQ(stage.bar->rowIds().front(), "E1");  // the event scores above every task
  // Fifty rows scroll within 320 points.
  EXPECT_NEAR(stage.bar->cardRect().height(), closedHeight + 8 + SearchBarView::maxListHeight, 1);
  auto* first = stage.bar->row("E1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->accessibleName(), "Review the launch plan, Work calendar, November 15, 2023");
  // The rows built while the list came in with its snapshot paint.
  for (const auto& id : stage.bar->rowIds()) {
    // An id in the list may have no row widget, so a null row is skipped here and not treated as a
    // failure.
    if (auto* row = stage.bar->row(id)) {
      EXPECT_TRUE(row->updatesEnabled()) << id;
    }
  }

  // Emptying the field clears the list at once.
  stage.bar->field().selectAll();
  // The clock is not advanced after this key, so the list has to go without the typing delay.
  QTest::keyClick(&stage.bar->field(), Qt::Key_Backspace);
  settle();
  EXPECT_FALSE(stage.bar->showsList());
  EXPECT_NEAR(stage.bar->cardRect().height(), closedHeight, 1);
}

TEST_F(SearchBarViewTest, RowsShowTheirKindSnippetDateAndSource) {
  SearchSuggestion task;
  task.id = "T";
  task.title = "Pay rent";
  task.highlightedTitle = {"Pay rent", {{0, 3}}};
  task.sourceName = "Home";
  task.sourceIconSystemName = "house.fill";
  task.sourceColorHex = "#34C759";
  // Both further suggestions start as copies of the task, so a row differs from the first only in
  // the fields set below.
  SearchSuggestion done = task;
  done.isDone = true;
  SearchSuggestion meeting = task;
  meeting.kind = SearchSuggestion::Kind::event;
  meeting.date = Platform::FeatureTest::pinnedDate;
  // The range counts UTF-8 bytes: the ellipsis takes 3, "bring " 6 and "the " 4, so "rent" starts
  // at 13 and is 4 long.
  meeting.highlightedSnippet = HighlightedText{"\u2026bring the rent papers", {{13, 4}}};
  meeting.sourceColorHex = "not a colour";

  QWidget window;
  auto* layout = new QVBoxLayout(&window);  // owned by the window
  std::vector<SearchSuggestionView*> rows;
  for (const auto& s : {task, done, meeting}) {
    // The rows belong to the window; the vector only points to them.
    rows.push_back(new SearchSuggestionView({.suggestion = s, .onSelect = {}}, &window));
    layout->addWidget(rows.back());
  }
  harness().show(window, {460, 300});
  EXPECT_EQ(rows[0]->kindSymbol(), "checkmark.circle");
  EXPECT_EQ(rows[1]->kindSymbol(), "checkmark.circle.fill");
  EXPECT_EQ(rows[2]->kindSymbol(), "calendar");
  EXPECT_EQ(rows[0]->dateText(), std::nullopt);
  EXPECT_EQ(rows[2]->dateText(), "November 14, 2023");
  EXPECT_LT(rows[0]->sizeHint().height(), rows[2]->sizeHint().height());  // the title line alone
  EXPECT_EQ(rows[0]->sourceColor(), QColor(0x34, 0xC7, 0x59));
  EXPECT_LT(rows[2]->sourceColor().alphaF(), 0.01);  // an unreadable colour is practically invisible
  // Hovering shows the half-opacity border colour at once, and leaving removes it.
  EXPECT_EQ(rows[0]->backgroundColor(), QColor(Qt::transparent));
  UT::hover(*rows[0]);
  EXPECT_TRUE(rows[0]->isHovering());
  EXPECT_EQ(rows[0]->backgroundColor(), Theme::resolve(ZelCore::DesignColor::borderHalf(), rows[0]));
  UT::unhover(*rows[0]);
  EXPECT_FALSE(rows[0]->isHovering());
  // Larger text makes taller rows.
  const int before = rows[2]->sizeHint().height();
  Platform::Shared(ZelCore::fontFactor).set(1.4);
  harness().settle();
  EXPECT_GT(rows[2]->sizeHint().height(), before);
}

TEST_F(SearchBarViewTest, ARowIsChosenByClickOrFromTheKeyboard) {
  loadWorkspace();
  struct Row {
    const char* name;
    bool keyboard;
    Qt::Key key;
  };
  for (const Row& row : std::vector<Row>{{"click", false, Qt::Key_unknown},
                                         {"Tab then Return", true, Qt::Key_Return},
                                         {"Tab then Space", true, Qt::Key_Space}}) {
    SCOPED_TRACE(row.name);
    // The previous pass closed the bar and selected a task, so both values are reset. Otherwise
    // the checks at the end could pass on leftovers.
    Platform::Shared(SharedKeys::showSearchBar).set(true);
    Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
    Stage stage;
    settle();
    // No event holds this word, so the first row is a task and the choice must land in
    // selectedTask with selectedEvents left empty.
    search(stage, "electricity");
    ASSERT_FALSE(stage.bar->rowIds().empty());
    // Copied, since the id is compared after the choice has closed the bar.
    const std::string id = stage.bar->rowIds().front();
    auto* first = stage.bar->row(id);
    ASSERT_NE(first, nullptr);
    if (row.keyboard) {
      QTest::keyClick(&stage.bar->field(), Qt::Key_Return);  // the field commits nothing
      settle();
      EXPECT_TRUE(Platform::Shared(SharedKeys::showSearchBar).value());
      // One Tab leads from the field straight to the first row.
      QTest::keyClick(&stage.window, Qt::Key_Tab);
      EXPECT_TRUE(first->hasFocus());
      QTest::keyClick(first, row.key);
    } else {
      UT::click(*first);
    }
    settle();
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), id);
    EXPECT_TRUE(Platform::Shared(SharedKeys::selectedEvents).value().empty());
    EXPECT_FALSE(Platform::Shared(SharedKeys::showSearchBar).value());
  }
}

TEST_F(SearchBarViewTest, EscapeClosesTheBar) {
  Platform::Shared(SharedKeys::showSearchBar).set(true);
  Stage stage;
  settle();
  QTest::keyClick(&stage.bar->field(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(Platform::Shared(SharedKeys::showSearchBar).value());
}

TEST_F(SearchBarViewTest, SnapshotsOfSearchResults) {
  loadWorkspace();
  for (const double factor : {1.0, 1.4}) {
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
      // Set before the stage is built, so the bar is laid out at this text size from the
      // beginning.
      Platform::Shared(ZelCore::fontFactor).set(factor);
      Stage stage(appearance, {620, 620});
      settle();
      search(stage, "the");
      const std::string name = fmt::format("search-results-{}-{}", appearance == Appearance::light ? "light" : "dark",
                                           factor == 1.0 ? "1.0" : "1.4");
      const QString path = harness().snapshot(stage.window, name);
      // The harness may return an empty path, and then there is no file to check.
      if (!path.isEmpty()) {
        EXPECT_TRUE(QFile::exists(path)) << name;
      }
    }
  }
}

// The program's own event search: each hit names its calendar and shows its colour, and an event
// whose calendar is not listed shows "Calendar" in the event's own colour.
TEST_F(SearchBarViewTest, SnapshotsOfEventHitsWithTheirCalendars) {
  // Replaces the fixture's substring search for this test. The constructor puts that one back
  // before the next test.
  auto values = Platform::DependencyValues::processDefault();
  values.set<EventSearchKey>(EventSearchKey::ownSearch());
  Platform::DependencyValues::setProcessDefault(values);
  Platform::Shared(SharedKeys::allCalendars)
      .set(Platform::IdentifiedArray<ZelCore::UserCalendar>{
          ZelCore::UserCalendar(ZelCore::AccessRole::owner, "0B8043", "team@group.calendar.google.com", "Design team",
                                ZelCore::CalendarSource::googleCalendar("ada@example.com")),
          ZelCore::UserCalendar(ZelCore::AccessRole::owner, "FF9500", "work", "Work",
                                ZelCore::CalendarSource::appleCalendar())});
  auto sync = event("G1", pinnedDate.addingTimeInterval(2 * 3600), "Weekly sync", "Agenda: the weekly numbers");
  sync.calendarID = "team@group.calendar.google.com";
  sync.source = ZelCore::CalendarSource::googleCalendar("ada@example.com");
  auto review = event("L1", pinnedDate.addingTimeInterval(30 * 3600), "Weekly review");
  // Its calendar id "gone" is not among the calendars above, so the row has to fall back to the
  // event's own colour, AF52DE.
  auto orphan = event("O1", pinnedDate.addingTimeInterval(-50 * 3600), "Weekly planning, last week's");
  orphan.calendarID = "gone";
  orphan.color = "AF52DE";
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>{sync, review, orphan});

  struct Shown {
    std::string id;
    std::string source;
    QColor colour;
  };
  const std::vector<Shown> expected{{"G1", "Design team", QColor(0x0B, 0x80, 0x43)},
                                    {"L1", "Work", QColor(0xFF, 0x95, 0x00)},
                                    {"O1", "Calendar", QColor(0xAF, 0x52, 0xDE)}};
  for (const double factor : {1.0, 1.4}) {
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
      const std::string name = fmt::format("search-event-hits-{}-{}", appearance == Appearance::light ? "light" : "dark",
                                           factor == 1.0 ? "1.0" : "1.4");
      SCOPED_TRACE(name);
      Platform::Shared(ZelCore::fontFactor).set(factor);
      Stage stage(appearance, {620, 420});
      settle();
      // The titles are written "Weekly", so finding all three needs a search that ignores case.
      // The fixture's own would find only G1, through its notes.
      search(stage, "weekly");
      ASSERT_EQ(stage.bar->rowIds(), (std::vector<std::string>{"O1", "G1", "L1"}));  // by score
      for (const Shown& shown : expected) {
        const auto* row = stage.bar->row(shown.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->suggestion().sourceName, shown.source);
        EXPECT_EQ(row->sourceColor(), shown.colour);
      }
      const QString path = harness().snapshot(stage.window, name);
      if (!path.isEmpty()) {
        EXPECT_TRUE(QFile::exists(path));
      }
    }
  }
}

// The results scroll under the design system's thin bar, never Qt's styled one.
TEST_F(SearchBarViewTest, AScrolledResultListShowsTheThinScrollBar) {
  loadWorkspace();
  for (const auto appearance : {Appearance::light, Appearance::dark}) {
    Stage stage(appearance, {620, 620});
    settle();
    search(stage, "the");
    auto* scroll = stage.bar->findChild<Platform::UI::ScrollView*>();
    ASSERT_NE(scroll, nullptr);
    auto* bar = Platform::UI::OverlayScrollBar::of(*scroll, Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    ASSERT_TRUE(bar->isVisible());  // more results than the list's height
    // An angle delta of -240 is two wheel notches of 120 each, and the negative sign scrolls down
    // towards later rows.
    QWheelEvent wheel(QPointF(100, 100), scroll->viewport()->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -240),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QApplication::sendEvent(scroll->viewport(), &wheel);
    settle();
    EXPECT_GT(scroll->offset(), 0);
    // The pointer stays on the bar until after the snapshot, so the picture shows it at full
    // presence and in its wide form.
    UT::hover(*bar);
    settle();
    EXPECT_EQ(bar->presence(), 1.0);
    EXPECT_TRUE(bar->isWide());
    const QString path = harness().snapshot(
        stage.window, std::string("search-results-scrolled-") + (appearance == Appearance::light ? "light" : "dark"));
    if (!path.isEmpty()) {
      EXPECT_TRUE(QFile::exists(path));
    }
    UT::unhover(*bar);
  }
}

}  // namespace
}  // namespace Vorna::Testing
