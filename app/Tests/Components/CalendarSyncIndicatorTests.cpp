/*
 * Drives a calendar sync indicator and the detail sheet it opens from one shared status key, and
 * checks that both describe the same state. A test sets the key, builds a stage that shows the
 * indicator in a window, then clicks the button to reach the sheet; after a later change to the
 * key it settles before reading. One table of statuses feeds both the behaviour test and the
 * snapshot test, which pairs its own file names with the rows by index.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "app/Sources/Components/CalendarSyncDetailSheetView.hpp"
#include "app/Sources/Components/CalendarSyncIndicatorMacOS.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/OverlayHost.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using Indicator = CalendarSyncIndicatorMacOS;
using Look = Indicator::Look;
using Sheet = CalendarSyncDetailSheetView;

// The indicator where the sidebar places it, in a window on the appearance's background.
struct IndicatorStage {
  // The colour is resolved at paint time from the widget's own appearance, so one window type
  // serves light and dark.
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  // Owned by the window once the layout takes it in, so the pointer is good for as long as the
  // stage lives.
  Indicator* indicator = nullptr;

  explicit IndicatorStage(ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    indicator = new Indicator();
    // The alignment keeps the indicator at its size hint instead of letting the layout stretch it
    // over the window.
    layout->addWidget(indicator, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    harness().show(window, {520, 460});
  }
  // Needs a visible button. An idle status shows none, so callers skip rows whose look is hidden.
  void openSheet() {
    UI::Testing::click(indicator->button());
    harness().settle();
  }
};

class CalendarSyncIndicator : public testing::Test {
 protected:
  // The key the indicator and the sheet read, so a set here is the only input a test has to give.
  Platform::Shared<GoogleCalendarSyncStatus> status{SharedKeys::googleCalendarSyncStatus};
  CalendarSyncIndicator() { loadEnglishStrings(); }
  // The key and the string catalogue outlive a test, so both are put back here, even when an
  // ASSERT ended the test early.
  ~CalendarSyncIndicator() override {
    status.set(GoogleCalendarSyncStatus::idle());
    Platform::StringCatalogue::clear();
  }
};

// One status and what must be shown for it. The title and value belong to the indicator, the sheet
// title is worded separately, and the counts follow the order of the status's accounts.
struct Row {
  const char* name;
  GoogleCalendarSyncStatus status;
  Look look;
  // Fetched over announced calendars, summed across accounts and held within 0 to 1: 2 of 2 and 1
  // of 2 make 3 of 4, so 0.75.
  double progress;
  std::string title;
  std::string value;
  std::string sheetTitle;
  std::vector<std::string> counts;  // per card: "1 / 2", or "" for the check
};

// The two flags after the accounts are active and done; when both are set, active wins and the
// ring stays. Totals of 0 give progress 0 without a division, and 5 of 4 keeps its text but stops
// at 1. New rows need a name at the same index in the snapshot test.
std::vector<Row> statusRows() {
  const AccountSyncProgress work{"anna@work.example", 1, 2}, home{"anna@home.example", 2, 2};
  return {
      {"idle", GoogleCalendarSyncStatus::idle(), Look::hidden, 0, "Syncing calendars...", "0 of 0 calendars", "Syncing Calendars", {}},
      {"running at 3 of 4", {{home, work}, true, false}, Look::ring, 0.75, "Syncing calendars...", "3 of 4 calendars",
       "Syncing Calendars", {"", "1 / 2"}},
      {"totals of 0", {{{"a@example.com", 0, 0}}, true, false}, Look::ring, 0, "Syncing calendars...", "0 of 0 calendars",
       "Syncing Calendars", {""}},
      {"done and complete", {{home, {"b@example.com", 3, 3}}, false, true}, Look::check, 1, "Calendars synced", "5 of 5 calendars",
       "Calendars Synced", {"", ""}},
      {"done with an account incomplete", {{home, {"b@example.com", 1, 3}}, false, true}, Look::ring, 0.6,
       "Some calendars were not synced", "3 of 5 calendars", "Some calendars were not synced", {"", "1 / 3"}},
      {"active and done", {{home, work}, true, true}, Look::ring, 0.75, "Syncing calendars...", "3 of 4 calendars",
       "Syncing Calendars", {"", "1 / 2"}},
      {"no accounts", {{}, false, true}, Look::check, 0, "Calendars synced", "0 of 0 calendars", "Calendars Synced", {}},
      {"more fetched than announced", {{{"c@example.com", 5, 4}}, true, false}, Look::ring, 1, "Syncing calendars...",
       "5 of 4 calendars", "Syncing Calendars", {""}},
  };
}

// The status is set before each stage is built, so this covers the first reading of the key;
// following later changes is tested separately.
TEST_F(CalendarSyncIndicator, EachStatusShowsTheSameStoryInTheIndicatorAndTheSheet) {
  for (const auto& row : statusRows()) {
    SCOPED_TRACE(row.name);
    status.set(row.status);
    IndicatorStage stage;
    Indicator& indicator = *stage.indicator;
    EXPECT_EQ(indicator.shownLook(), row.look);
    if (row.look == Look::hidden) {
      EXPECT_FALSE(indicator.button().isVisible());
      // An empty size hint makes a layout reserve no room for the hidden indicator.
      EXPECT_EQ(indicator.sizeHint(), QSize(0, 0));
      continue;
    }
    EXPECT_TRUE(indicator.button().isVisible());
    EXPECT_DOUBLE_EQ(indicator.shownProgress(), row.progress);
    EXPECT_EQ(indicator.button().props().title.localizedText(), row.title);
    // The element is looked up by the title, so this also ties the count to the title for a screen
    // reader.
    const auto element = UI::Testing::accessibleElement(stage.window, QString::fromStdString(row.title));
    EXPECT_EQ(element.value.toStdString(), row.value);

    stage.openSheet();
    // An ASSERT, because the sheet is dereferenced on the next line.
    ASSERT_TRUE(indicator.showsSyncSheet());
    Sheet& sheet = *indicator.syncSheet();
    EXPECT_GE(sheet.width(), Indicator::sheetMinimumWidth);
    EXPECT_GE(sheet.height(), Indicator::sheetMinimumHeight);
    // The header is checked twice: as the key worked out from the status alone, then as text the
    // open sheet really shows.
    EXPECT_EQ(Sheet::headerTexts(row.status).title.key, row.sheetTitle);
    EXPECT_TRUE(UI::Testing::Harness::texts(sheet).contains(QString::fromStdString(row.sheetTitle)));
    ASSERT_EQ(sheet.cardCount(), static_cast<int>(row.counts.size()));
    for (std::size_t i = 0; i < row.counts.size(); ++i) {
      const auto* card = sheet.card(i);
      EXPECT_EQ(card->countText().toStdString(), row.counts[i]) << i;
      // An empty expected count marks a complete account: the card shows the check in place of the
      // numbers and its bar is green. An account at 0 of 0 counts as complete too.
      EXPECT_EQ(card->showsCheck(), row.counts[i].empty()) << i;
      EXPECT_EQ(card->barTint(), Theme::resolve(row.counts[i].empty() ? ZelCore::DesignColor::green() : ZelCore::DesignColor::customAccent(),
                                                ZelCore::Appearance::light));
      // Matters for the account with 5 fetched of 4, whose plain quotient would be 1.25.
      EXPECT_LE(card->barProgress(), 1.0);
    }
    // The check only ever stands beside a sheet that says every calendar is synced.
    EXPECT_EQ(row.look == Look::check, row.sheetTitle == "Calendars Synced");
  }
  // The table compares only header titles, so the icon and description of the finished state are
  // checked here.
  const auto finished = Sheet::headerTexts({{}, false, true});
  EXPECT_EQ(finished.icon, "checkmark.circle.fill");
  EXPECT_EQ(finished.description.key, "All calendars are up to date.");
}

// 24 characters is the longest address shown whole. One of 25 keeps its first 20 characters and
// gains three dots.
TEST_F(CalendarSyncIndicator, LongAddressesAreShortenedAndWholeInTheirTooltip) {
  const std::string twentyFour = "abcdefghijklmnopq@xyz.io";   // 24 characters
  const std::string twentyFive = "abcdefghijklmnopqr@xyz.io";  // 25 characters
  // The test rests on these literals lying on either side of the limit, so their lengths are
  // checked first.
  ASSERT_EQ(twentyFour.size(), 24u);
  ASSERT_EQ(twentyFive.size(), 25u);
  status.set({{{twentyFour, 0, 1}, {twentyFive, 0, 1}}, true, false});
  IndicatorStage stage;
  stage.openSheet();
  Sheet& sheet = *stage.indicator->syncSheet();
  EXPECT_EQ(sheet.card(0)->emailText().toStdString(), twentyFour);
  EXPECT_EQ(sheet.card(1)->emailText().toStdString(), "abcdefghijklmnopqr@x...");
  EXPECT_EQ(sheet.card(1)->toolTip().toStdString(), twentyFive);
}

// The same sheet reference is read across two status changes, so the open sheet has to update in
// place, adding a card when an account appears.
TEST_F(CalendarSyncIndicator, TheOpenSheetFollowsTheSharedKeyAndClosesByButtonOrEscape) {
  status.set({{{"a@example.com", 0, 2}}, true, false});
  IndicatorStage stage;
  stage.openSheet();
  Sheet& sheet = *stage.indicator->syncSheet();
  EXPECT_EQ(sheet.card(0)->countText(), "0 / 2");
  status.set({{{"a@example.com", 1, 2}, {"b@example.com", 0, 1}}, true, false});
  harness().settle();
  ASSERT_EQ(sheet.cardCount(), 2);
  EXPECT_EQ(sheet.card(0)->countText(), "1 / 2");
  // 1 and 0 fetched of 2 and 1 announced make 1 of 3.
  EXPECT_DOUBLE_EQ(stage.indicator->shownProgress(), 1.0 / 3.0);
  status.set({{{"a@example.com", 2, 2}, {"b@example.com", 1, 1}}, false, true});
  harness().settle();
  EXPECT_EQ(stage.indicator->shownLook(), Look::check);
  EXPECT_TRUE(UI::Testing::Harness::texts(sheet).contains("Calendars Synced"));

  // The header's close button ends the sheet; so does Escape.
  UI::Testing::click(UI::Testing::Harness::find(sheet, "Close"));
  harness().settle();
  EXPECT_FALSE(stage.indicator->showsSyncSheet());
  stage.openSheet();
  ASSERT_TRUE(stage.indicator->showsSyncSheet());
  // Asks the indicator again, since the earlier reference belongs to the sheet that was closed.
  QTest::keyClick(stage.indicator->syncSheet(), Qt::Key_Escape);
  harness().settle();
  EXPECT_FALSE(stage.indicator->showsSyncSheet());
}

// Only checks that each image file exists; the pictures are not compared. A hidden state gives one
// image, the others a second one with the sheet open.
TEST_F(CalendarSyncIndicator, SnapshotsOfEachStateWithItsSheetInLightAndDark) {
  // A folder set from outside is kept. An unset or empty variable gets one beside the test
  // program, which must happen before the first snapshot.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/components").toLocal8Bit());
  }
  // In the order of statusRows, since both are read with the same index.
  const char* names[] = {"idle", "running", "zero", "done", "incomplete", "active-done", "no-accounts", "overfull"};
  const auto rows = statusRows();
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string suffix = appearance == ZelCore::Appearance::light ? "-light" : "-dark";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      status.set(rows[i].status);
      IndicatorStage stage(appearance);
      EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, std::string("sync-indicator-") + names[i] + suffix)));
      if (rows[i].look == Look::hidden) continue;
      stage.openSheet();
      EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, std::string("sync-sheet-") + names[i] + suffix)));
    }
  }
}

}  // namespace
}  // namespace Vorna::Testing
