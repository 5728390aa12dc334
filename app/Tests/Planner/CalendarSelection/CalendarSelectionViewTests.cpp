/*
 * Shows the real calendar selection panel on a test loop and checks its rows, controls, size and
 * notice of unreadable files, partly by snapshots. Data enters through the shared values: a test
 * sets the calendars, the default id, the font factor or the file problems, settles, and reads the
 * view back. Clicks and keys go the other way and are checked in those shared values. After each
 * change the fixture must settle before the view is read. The fixture is made before the view, so
 * it outlives it.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTextLayout>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarDefaultStar.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarSelectionView.hpp"
#include "app/Sources/Data/Calendar/CalendarFiles/CalendarFileKeys.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarVisibilityBox.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/UITesting.hpp"

using Vorna::CalendarSelectionRow;
using Vorna::CalendarSelectionView;
using Vorna::Testing::harness;
using ZelCore::UserCalendar;
using Calendars = Platform::IdentifiedArray<UserCalendar>;
using Kind = CalendarSelectionRow::Item::Kind;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

UserCalendar calendar(std::string id, std::string title, std::string color, ZelCore::CalendarSource source,
                      bool visible = true) {
  UserCalendar made(ZelCore::AccessRole::owner, std::move(color), std::move(id), std::move(title), std::move(source));
  made.isVisible = visible;
  return made;
}
UserCalendar local(std::string id, std::string title, std::string color, bool visible = true) {
  return calendar(std::move(id), std::move(title), std::move(color), ZelCore::CalendarSource::appleCalendar(), visible);
}
UserCalendar google(std::string id, std::string title, std::string email, std::string color = "4285F4") {
  return calendar(std::move(id), std::move(title), std::move(color),
                  ZelCore::CalendarSource::googleCalendar(std::move(email)));
}

Calendars sampleCalendars() {
  return Calendars{google("team", "Team", "bo@example.com", "33B679"), local("home", "Home", "FF9D10"),
                   google("ann", "Ann Lee", "ann@example.com"), local("work", "Work", "E67C73", false),
                   google("holidays", "Holidays", "ann@example.com", "8E24AA")};
}

// The order of the members matters: the dependency scope reads the widget center while it is
// built, so it comes after it, and it is the first to be destroyed.
struct CalendarPanelFixture {
  CalendarPanelFixture() { Vorna::loadEnglishStrings(); }
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<Platform::WidgetCenter> widgets = std::make_shared<Platform::WidgetCenter>();
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Platform::WidgetCenterKey>(widgets);
    return values;
  }()};
  void settle() {
    // Work done by the loop can give the harness something to settle, and the reverse, so the two
    // take turns. A fixed three rounds ends even if something keeps posting work.
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
};

// The selector panel's chrome around the view, for snapshots.
class PanelBackdrop final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    Vorna::RoundedBackground{.backgroundColor = ZelCore::DesignColor::overlayBackground(),
                             .borderColor = ZelCore::DesignColor::border(),
                             .cornerRadius = 12}
        .paint(painter, rect(), Vorna::Theme::appearanceOf(this));
  }
};

// A panel on the backdrop in an appearance, shown at the size it asks for; owned by the backdrop.
CalendarSelectionView* showPanel(PanelBackdrop& backdrop, ZelCore::Appearance appearance, CalendarPanelFixture& f) {
  auto* view = new CalendarSelectionView(&backdrop);
  view->move(8, 8);
  Vorna::Theme::setAppearance(backdrop, appearance);
  // The 16 extra points leave a margin of 8 on each side of the view, which sits at (8, 8).
  harness().show(backdrop, view->sizeHint() + QSize(16, 16));
  // The backdrop has no layout, so the view has to be given its size by hand.
  view->resize(view->sizeHint());
  f.settle();
  return view;
}

std::vector<std::string> lineTexts(const CalendarSelectionView& view) {
  std::vector<std::string> out;
  for (const CalendarSelectionRow* row : view.rows()) {
    // The "# " mark lets a plain list of strings tell a section header from a calendar with the
    // same title.
    out.push_back((row->item().kind == Kind::header ? "# " : "") + row->text().toStdString());
  }
  return out;
}

}  // namespace

TEST(CalendarSelectionView, listsLocalCalendarsFirstThenEachAccountInOrderAndLeavesEmptySectionsOut) {
  struct Row {
    const char* name;
    Calendars calendars;
    std::vector<std::string> lines;
  };
  // In the Google row the accounts are given as bo, then Ann, and must come out the other way
  // round. A section without calendars must leave no header behind, so an empty list gives no
  // lines at all.
  const Row rows[] = {
      {"no calendars: an empty panel", Calendars{}, {}},
      {"only Google", Calendars{google("b", "B", "bo@example.com"), google("a", "A", "Ann@example.com")},
       {"# Ann@example.com", "A", "# bo@example.com", "B"}},
      {"only local", Calendars{local("home", "Home", "FF9D10")}, {"# On This Computer", "Home"}},
      {"both",
       sampleCalendars(),
       {"# On This Computer", "Home", "Work", "# ann@example.com", "Ann Lee", "Holidays", "# bo@example.com", "Team"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new fixture for each row, made before the view so that the view goes first when the row
    // ends.
    CalendarPanelFixture f;
    Platform::Shared(SharedKeys::allCalendars).set(row.calendars);
    CalendarSelectionView view;
    harness().show(view, {220, 480});
    f.settle();
    EXPECT_EQ(lineTexts(view), row.lines);
    // With nothing to list the panel keeps its width of 220 and asks for no height.
    if (row.lines.empty()) EXPECT_EQ(view.sizeHint(), QSize(220, 0));
  }
}

TEST(CalendarSelectionView, theBoxShowsAndHidesTheCalendarAndTheStarPicksTheDefault) {
  CalendarPanelFixture f;
  Platform::Shared(SharedKeys::allCalendars).set(sampleCalendars());
  CalendarSelectionView view;
  harness().show(view, {220, 480});
  f.settle();
  CalendarSelectionRow* work = view.calendarRow("work");
  ASSERT_NE(work, nullptr);
  // Looks the element up by its accessible name at each call, so a check made after a change sees
  // the current state and not an earlier copy.
  const auto accessible = [&](const char* name) { return Platform::UI::Testing::accessibleElement(view, name); };
  // A hidden calendar keeps its colour; only the check mark is gone.
  EXPECT_FALSE(work->visibilityBox()->props().isVisible);
  EXPECT_EQ(work->visibilityBox()->props().color, "E67C73");
  EXPECT_EQ(accessible("Show Work").role, QAccessible::CheckBox);
  EXPECT_FALSE(accessible("Show Work").state.checked);
  EXPECT_TRUE(accessible("Show Home").state.checked);

  Platform::UI::Testing::click(*work->visibilityBox());
  f.settle();
  EXPECT_TRUE(Platform::Shared(SharedKeys::allCalendars).value().find("work")->isVisible);
  // The row is fetched again instead of using the pointer from before the click, so the check
  // holds even if the change rebuilt the rows.
  EXPECT_TRUE(view.calendarRow("work")->visibilityBox()->props().isVisible);
  EXPECT_TRUE(accessible("Show Work").state.checked);
  // One click gives three reloads, one for each widget kind.
  EXPECT_EQ(f.widgets->recordedReloads().size(), 3U);

  // No default yet: every star is hollow. Space on a focused star picks it.
  for (const char* id : {"home", "work", "ann", "holidays", "team"}) EXPECT_FALSE(view.calendarRow(id)->star()->props().isDefault);
  Vorna::CalendarDefaultStar* star = view.calendarRow("holidays")->star();
  star->setFocus();
  QTest::keyClick(star, Qt::Key_Space);
  f.settle();
  EXPECT_EQ(Platform::Shared(SharedKeys::defaultCalendarID).value(), "holidays");
  EXPECT_TRUE(view.calendarRow("holidays")->star()->props().isDefault);
  EXPECT_FALSE(view.calendarRow("home")->star()->props().isDefault);

  // Changes made elsewhere while the panel is open show at once; a default naming no listed
  // calendar leaves every star hollow.
  Platform::Shared(SharedKeys::defaultCalendarID).set(std::string("gone"));
  // Changed in place under the lock, so the other calendars keep their values, and both changes
  // reach the view in the same settle.
  Platform::Shared(SharedKeys::allCalendars).withLock([](Calendars& c) { c.findMutable("home")->isVisible = false; });
  f.settle();
  EXPECT_FALSE(view.calendarRow("home")->visibilityBox()->props().isVisible);
  EXPECT_FALSE(view.calendarRow("holidays")->star()->props().isDefault);
  // Hidden and settled while the view and the fixture both still exist, so work that hiding sets
  // off does not run into their destruction.
  view.hide();
  f.settle();
}

TEST(CalendarSelectionView, aLongListScrollsInsideAPanelThatNeverPassesItsMaximumHeight) {
  CalendarPanelFixture f;
  Calendars many;
  // Forty rows would fit into 480 points only at 12 points each, so the content is sure to be
  // taller than the panel may become.
  for (int i = 0; i < 40; ++i) many.append(local("c" + std::to_string(i), "Calendar " + std::to_string(i), "4285F4"));
  Platform::Shared(SharedKeys::allCalendars).set(many);
  CalendarSelectionView view;
  harness().show(view, view.sizeHint());
  f.settle();
  EXPECT_EQ(view.sizeHint(), QSize(220, 480));
  // The content keeps its full height while the panel stops at 480; the difference is what
  // scrolls.
  EXPECT_GT(view.scrollView()->content()->height(), 480);
  view.hide();
  f.settle();
}

TEST(CalendarSelectionView, snapshotsInLightAndDarkAtTwoTextSizes) {
  for (const double factor : {1.0, 1.4}) {
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      // The label names both the trace and the snapshot, for example "dark-1.4", so each of the
      // four combinations has a picture of its own.
      const std::string label = std::string(appearance == ZelCore::Appearance::light ? "light" : "dark") +
                                (factor == 1.0 ? "-1.0" : "-1.4");
      SCOPED_TRACE(label);
      CalendarPanelFixture f;
      // Set before the view is made, so that its first size already follows the factor.
      Platform::Shared(ZelCore::fontFactor).set(factor);
      Platform::Shared(SharedKeys::allCalendars).set(sampleCalendars());
      Platform::Shared(SharedKeys::defaultCalendarID).set(std::string("home"));
      PanelBackdrop backdrop;
      showPanel(backdrop, appearance, f);
      harness().snapshot(backdrop, "calendar-selection-" + label);
      backdrop.hide();
      f.settle();
      // Put back after the backdrop is hidden, so the next combination and later tests start from
      // the normal text size.
      Platform::Shared(ZelCore::fontFactor).set(1.0);
    }
  }
}

// The files that could not be read are named under the calendars, with their calendar and why,
// and the notice goes once they are mended; the panel grows to hold it.
TEST(CalendarSelectionView, namesTheCalendarFilesThatCouldNotBeRead) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string label = appearance == ZelCore::Appearance::light ? "light" : "dark";
    SCOPED_TRACE(label);
    CalendarPanelFixture f;
    Platform::Shared(SharedKeys::allCalendars).set(sampleCalendars());
    // Emptied first, so the height measured below is that of the panel without a notice.
    Platform::Shared(Vorna::CalendarFileKeys::unreadableFiles).set({});
    PanelBackdrop backdrop;
    auto* view = new CalendarSelectionView(&backdrop);  // owned by the backdrop
    view->move(8, 8);
    Vorna::Theme::setAppearance(backdrop, appearance);
    harness().show(backdrop, view->sizeHint() + QSize(16, 16));
    f.settle();
    EXPECT_EQ(view->unreadableFilesNotice(), std::nullopt);
    const int plain = view->sizeHint().height();

    // The notice is made of the file name, the calendar's title and the reason; the calendar id
    // does not appear in the text.
    Platform::Shared(Vorna::CalendarFileKeys::unreadableFiles)
        .set({{.calendarID = "home", .calendarTitle = "Home", .fileName = "trip.ics", .reason = "The file is not an iCalendar object."}});
    f.settle();
    ASSERT_TRUE(view->unreadableFilesNotice().has_value());
    EXPECT_EQ(view->unreadableFilesNotice()->toStdString(), "“trip.ics” in Home could not be read: The file is not an iCalendar object.");
    // The margin of 20 makes sure that the panel gained real room for text and not just a point or
    // two from rounding.
    EXPECT_GT(view->sizeHint().height(), plain + 20);
    // The size hint has grown, but nothing resizes the two widgets by itself. Without these two
    // calls the snapshot would cut the notice off.
    backdrop.resize(view->sizeHint() + QSize(16, 16));
    view->resize(view->sizeHint());
    f.settle();
    harness().snapshot(backdrop, "calendar-selection-unreadable-file-" + label);

    Platform::Shared(Vorna::CalendarFileKeys::unreadableFiles).set({});
    f.settle();
    EXPECT_EQ(view->unreadableFilesNotice(), std::nullopt);
    // The height must return to exactly the earlier one, so no gap may stay where the notice was.
    EXPECT_EQ(view->sizeHint().height(), plain);
    backdrop.hide();
    f.settle();
  }
}

// The files that could not be read wrap in full and scroll with the calendars, at any text size:
// once scrolled to the end, every line of the notice lies inside the panel, none cut at its bottom.
TEST(CalendarSelectionView, aLongListOfUnreadableFilesWrapsAndScrolls) {
  struct Row {
    const char* name;
    int files;
    double factor;
  };
  const Row rows[] = {{"one file", 1, 1.0}, {"one file, larger text", 1, 1.3}, {"eight files", 8, 1.0},
                      {"eight files, larger text", 8, 1.3}};
  // Pairs each row with both appearances, four rows giving eight runs, so the body below needs a
  // single loop.
  const std::vector<std::pair<Row, ZelCore::Appearance>> runs = [&rows] {
    std::vector<std::pair<Row, ZelCore::Appearance>> out;
    for (const Row& row : rows) {
      for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) out.emplace_back(row, appearance);
    }
    return out;
  }();
  for (const auto& [row, appearance] : runs) {
    const std::string label = std::string(row.name) + (appearance == ZelCore::Appearance::light ? " light" : " dark");
    SCOPED_TRACE(label);
    CalendarPanelFixture f;
    Platform::Shared(ZelCore::fontFactor).set(row.factor);
    Platform::Shared(SharedKeys::allCalendars).set(sampleCalendars());
    std::vector<Vorna::CalendarFileProblem> files;
    for (int i = 1; i <= row.files; ++i) {
      files.push_back({.calendarID = "home",
                       .calendarTitle = "Home",
                       .fileName = "imported-event-" + std::to_string(i) + ".ics",
                       .reason = "The file is not an iCalendar object: it holds no VCALENDAR block at all."});
    }
    Platform::Shared(Vorna::CalendarFileKeys::unreadableFiles).set(files);
    PanelBackdrop backdrop;
    auto* view = showPanel(backdrop, appearance, f);
    // Far beyond the end of any content here. The checks below count on the scroll view stopping
    // at its last position.
    view->scrollView()->setOffset(1e6);
    f.settle();
    // The frame is measured against the panel's visible area, so its top and bottom change with
    // the scroll offset. It is a copy and has to be fetched again after scrolling.
    const auto frame = view->unreadableFilesFrame();
    ASSERT_TRUE(frame.has_value());
    const QString notice = *view->unreadableFilesNotice();
    const QFont font = Vorna::customFont(ZelCore::TextStyle::footnote);
    QTextLayout layout(notice, font);
    // Lays the same text out a second time, apart from the view, in the footnote font and at the
    // panel's width less 16, and adds up the line heights. That gives the height the notice needs
    // without relying on the view's own measuring. The loop ends when no text is left and the line
    // comes back invalid.
    layout.beginLayout();
    double needed = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(CalendarSelectionView::panelWidth - 16);
      needed += line.height();
    }
    layout.endLayout();
    // One point of slack allows for rounding between the two layouts.
    EXPECT_GE(frame->height() + 1, needed) << "every wrapped line has its room";
    EXPECT_LE(frame->bottom(), view->height() + 0.5) << "the last line is reachable";
    if (frame->height() <= view->height()) {
      EXPECT_GE(frame->top(), -0.5) << "a notice that fits shows whole";
    } else {
      // Taller than the panel: its first lines come into view further up.
      view->scrollView()->setOffset(view->scrollView()->offset() + frame->top());
      f.settle();
      EXPECT_NEAR(view->unreadableFilesFrame()->top(), 0, 1);
    }
    std::string name = "calendar-selection-unreadable-files-" + label;
    // Blanks and commas both become dashes so that the label can serve as a file name: "eight
    // files, larger text dark" turns into "eight-files--larger-text-dark".
    std::replace(name.begin(), name.end(), ' ', '-');
    std::replace(name.begin(), name.end(), ',', '-');
    harness().snapshot(backdrop, name);
    // The problems and the font factor are shared values, so both are reset before the next run
    // builds its panel.
    Platform::Shared(Vorna::CalendarFileKeys::unreadableFiles).set({});
    Platform::Shared(ZelCore::fontFactor).set(1.0);
    backdrop.hide();
    f.settle();
  }
}
