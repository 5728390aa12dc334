/*
 * Drives the recurrence sheet by clicks and keys and checks that the rule it saves, the texts it
 * shows and the rows it lists agree with its draft. A test takes a Draft, made from a rule, from
 * an event's line or by hand, presents it through SheetStage, works the controls and reads back
 * the sheet's draft or the rules that onSave collected. The expected values rest on one fixed
 * anchor date and on the zone, locale and strings that the fixture pins, so a stage has to be
 * created and destroyed within a test body.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QPainter>
#include <QTest>

#include <functional>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/MacRecurrenceSheet.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/RecurrenceChooserView.hpp"
#include "app/Sources/Components/RecurrenceSheetEventRule.hpp"
#include "app/Sources/Components/SegmentButton.hpp"
#include "app/Sources/Components/ZelNumberStepper.hpp"
#include "app/Sources/Components/ZelSegmentedPicker.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "core/Sources/Models/EventRecurrence.hpp"
#include "platform/UI/OverlayHost.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using Sheet = MacRecurrenceSheet;
using Chooser = Sheet::Chooser;
using Mode = Sheet::Mode;
using Draft = TaskRecurrenceDraftState;
using ZelCore::Recurrence;
using ZelCore::Weekday;
using Frequency = Recurrence::Frequency;
using Position = Recurrence::OrdinalPosition;

// Tuesday 3 March 2026 in Berlin: the default draft chooses Tuesday, the 3rd, the first Tuesday, March 3.
Platform::Date anchor() { return berlinTime(2026, 3, 3, 9); }
// Starts daily at interval 1, with the parts of the other frequencies already filled in from the
// anchor. That is why switching to weekly has Tuesday chosen without a tap.
Draft defaultDraft() { return Draft(anchor(), Frequency::daily, berlin()); }

// The sheet presented over a window on the appearance's background, as an editor presents it.
struct SheetStage {
  // Resolves the background from the widget's own appearance at each paint, so light and dark
  // snapshots need no colours passed in.
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  // A list and not one value, so a rule saved twice, or not at all, shows in its size.
  std::vector<Recurrence> saved;
  int cancels = 0;
  UI::SheetHandle handle;

  // The callbacks only record what they get and don't close the sheet, so a test can save twice
  // through one stage and count the results. They hold this, so a stage must stay at one address.
  // A readOnly text opens the sheet without a save button.
  explicit SheetStage(Draft draft, ZelCore::Appearance appearance = ZelCore::Appearance::light,
                      std::optional<std::string> readOnly = std::nullopt) {
    Theme::setAppearance(window, appearance);
    harness().show(window, {640, 720});
    handle = Sheet::present(window, {.draft = std::move(draft),
                                     .onCancel = [this] { ++cancels; },
                                     .onSave = [this](Recurrence r) { saved.push_back(std::move(r)); },
                                     .readOnlySummary = std::move(readOnly)});
    harness().settle();
  }
  // Valid while the sheet is open; the handle's widget has to be a Sheet, since the cast is
  // dereferenced.
  Sheet& sheet() const { return *dynamic_cast<Sheet*>(handle.widget()); }

  // Drives the controls as a person would.
  void frequency(Frequency f) {
    // Segments are found by position, so segment i has to stand for frequencyItems()[i]. A
    // frequency that isn't among the items clicks nothing.
    const auto& items = Sheet::frequencyItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].value == f) UI::Testing::click(*sheet().frequencyPicker().segment(static_cast<int>(i)));
    }
    harness().settle();
  }
  // Clicks one step at a time towards the value and gives up when a click changes nothing. So a
  // target out of range ends at the bound instead of looping: stepTo(370) on a daily interval of
  // 364 clicks to 365, then once more in vain, and returns.
  void stepTo(std::int64_t value) {
    auto& stepper = sheet().intervalStepper();
    while (stepper.shownValue() != value) {
      const auto side = stepper.shownValue() < value ? ZelNumberStepper::Side::plus : ZelNumberStepper::Side::minus;
      const auto before = stepper.shownValue();
      UI::Testing::click(stepper, stepper.buttonRect(side).center().toPoint());
      harness().settle();
      if (stepper.shownValue() == before) return;  // at a bound
    }
  }
  void mode(Mode m) {
    UI::Testing::click(sheet().modeButton(m));
    harness().settle();
  }
  // Opens the chooser unless it is open (a click on its button would close it).
  PickerListView& open(Chooser c) {
    if (!sheet().selector(c).isSelected()) {
      UI::Testing::click(sheet().selector(c).button());
      harness().settle();
    }
    // A null content means that the click opened nothing. Throwing fails the test with a reason,
    // where a returned reference would have nothing to refer to.
    QWidget* content = sheet().selector(c).panelContent();
    if (content == nullptr) throw std::runtime_error("the chooser did not open");
    auto* chooser = content->findChild<RecurrenceChooserView*>();
    if (chooser == nullptr) throw std::runtime_error("no chooser in the panel");
    return chooser->list();
  }
  void closePanel(Chooser c) {
    // With no panel open no key is sent. tap() relies on this after a single choice, which has
    // closed its panel by itself.
    if (QWidget* content = sheet().selector(c).panelContent()) QTest::keyClick(content, Qt::Key_Escape);
    harness().settle();
  }
  // Taps each row in turn; a multiple choice stays open and is closed with Escape afterwards.
  void tap(Chooser c, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
      // Opened and looked up again for each key: a single choice closes its panel after a click,
      // and a list can lose rows, as the monthly days do when 31 is taken off.
      PickerListView& list = open(c);
      PickerButton* row = list.row(key);
      if (row == nullptr) throw std::runtime_error("no row " + key);
      list.centre(key);  // a long list scrolls: the row must be in sight to be clicked
      harness().settle();
      UI::Testing::click(*row);
      harness().settle();
    }
    closePanel(c);
  }
};

// Pins the process-wide zone, locale and strings, on which dates and expected texts such as Tue
// depend, and releases them in the destructor so that later tests don't inherit them.
class RecurrenceSheet : public testing::Test {
 protected:
  RecurrenceSheet() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    loadEnglishStrings();
  }
  ~RecurrenceSheet() override {
    Platform::StringCatalogue::clear();
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }
};

// The empty braces are the weekday set, which the monthly and yearly helpers leave empty; the
// fourth argument holds the monthly pattern. Day -1 means the last day of the month.
Recurrence monthlyDays(std::int64_t interval, std::vector<std::int64_t> days) {
  return Recurrence(Frequency::monthly, interval, {}, Recurrence::MonthlyDayOfMonth{std::move(days)});
}
Recurrence monthlyNth(std::int64_t interval, Position p, Weekday w) {
  return Recurrence(Frequency::monthly, interval, {}, Recurrence::MonthlyNthWeekday{p, w});
}
// The monthly pattern is skipped with nullopt, because the yearly one is the fifth argument. The
// day may be -1 for the last day here too.
Recurrence yearlyDay(std::int64_t interval, std::int64_t month, std::int64_t day) {
  return Recurrence(Frequency::yearly, interval, {}, std::nullopt, Recurrence::YearlyDayOfMonth{month, day});
}
Recurrence yearlyNth(std::int64_t interval, std::int64_t month, Position p, Weekday w) {
  return Recurrence(Frequency::yearly, interval, {}, std::nullopt, Recurrence::YearlyNthWeekday{month, p, w});
}

// Takes the rules through two ways. First a draft made from the rule is opened and saved
// untouched, and has to give back the same rule, so opening loses nothing. Then, where build is
// set, clicks on the default draft have to arrive at that rule. In both ways the sheet's summary
// is compared with the rule's own.
TEST_F(RecurrenceSheet, EveryTaskRuleRoundTripsIsBuiltByTheControlsAndShowsTheCoresTexts) {
  struct Row {
    const char* name;
    Recurrence rule;
    // Clicks that build the rule from the default draft; none where the controls cannot reach it.
    std::function<void(SheetStage&)> build;
  };
  const Row rows[] = {
      {"every day", Recurrence(Frequency::daily, 1), [](SheetStage&) {}},
      {"every 3 days", Recurrence(Frequency::daily, 3), [](SheetStage& s) { s.stepTo(3); }},
      {"every 400 days, stored beyond the stepper", Recurrence(Frequency::daily, 400), nullptr},
      {"weekly on Monday and Friday", Recurrence(Frequency::weekly, 1, {Weekday::monday, Weekday::friday}),
       [](SheetStage& s) {
         s.frequency(Frequency::weekly);
         // A tap toggles: the first takes off Tuesday, chosen by default, and the next two add
         // Friday and Monday.
         s.tap(Chooser::weeklyDays, {"Tuesday", "Friday", "Monday"});
       }},
      {"every 2 weeks on every day", Recurrence(Frequency::weekly, 2, std::set<Weekday>(std::begin(ZelCore::allWeekdays), std::end(ZelCore::allWeekdays))),
       [](SheetStage& s) {
         s.frequency(Frequency::weekly);
         s.stepTo(2);
         // Six taps make seven days, as Tuesday is chosen from the start and a tap would remove
         // it.
         s.tap(Chooser::weeklyDays, {"Sunday", "Monday", "Wednesday", "Thursday", "Friday", "Saturday"});
       }},
      {"monthly on the 3rd", monthlyDays(1, {3}), [](SheetStage& s) { s.frequency(Frequency::monthly); }},
      {"every 2 months on the last day, the 1st and the 15th", monthlyDays(2, {-1, 1, 15}),
       [](SheetStage& s) {
         s.frequency(Frequency::monthly);
         s.stepTo(2);
         // Starts from {3}: 15 is added, 3 removed, then -1 and 1 added, which leaves {-1, 1, 15}.
         s.tap(Chooser::monthlyDays, {"15", "3", "-1", "1"});
       }},
      // 31 is listed only once chosen, so only a stored rule has it.
      {"monthly on the 31st and the last day", monthlyDays(1, {-1, 31}), nullptr},
      {"monthly on the first Tuesday", monthlyNth(1, Position::first, Weekday::tuesday),
       [](SheetStage& s) {
         s.frequency(Frequency::monthly);
         // The mode alone is enough, since the default draft already holds the first position and
         // Tuesday.
         s.mode(Mode::monthlyNthWeekday);
       }},
      {"every 3 months on the second Sunday", monthlyNth(3, Position::second, Weekday::sunday),
       [](SheetStage& s) {
         s.frequency(Frequency::monthly);
         s.stepTo(3);
         s.mode(Mode::monthlyNthWeekday);
         // Position rows have their number as key, with -1 for the last; weekday rows have the
         // English name.
         s.tap(Chooser::monthlyPosition, {"2"});
         s.tap(Chooser::monthlyWeekday, {"Sunday"});
       }},
      {"monthly on the third Wednesday", monthlyNth(1, Position::third, Weekday::wednesday),
       [](SheetStage& s) {
         s.frequency(Frequency::monthly);
         s.mode(Mode::monthlyNthWeekday);
         s.tap(Chooser::monthlyPosition, {"3"});
         s.tap(Chooser::monthlyWeekday, {"Wednesday"});
       }},
      {"monthly on the fourth Thursday", monthlyNth(1, Position::fourth, Weekday::thursday),
       [](SheetStage& s) {
         s.frequency(Frequency::monthly);
         s.mode(Mode::monthlyNthWeekday);
         s.tap(Chooser::monthlyPosition, {"4"});
         s.tap(Chooser::monthlyWeekday, {"Thursday"});
       }},
      {"monthly on the last Friday", monthlyNth(1, Position::last, Weekday::friday),
       [](SheetStage& s) {
         s.frequency(Frequency::monthly);
         s.mode(Mode::monthlyNthWeekday);
         s.tap(Chooser::monthlyPosition, {"-1"});
         s.tap(Chooser::monthlyWeekday, {"Friday"});
       }},
      {"yearly on March 3", yearlyDay(1, 3, 3), [](SheetStage& s) { s.frequency(Frequency::yearly); }},
      {"every 2 years on the last day of February", yearlyDay(2, 2, -1),
       [](SheetStage& s) {
         s.frequency(Frequency::yearly);
         s.stepTo(2);
         // The month comes first because picking one can change the day, as it does when the new
         // month is too short.
         s.tap(Chooser::yearlyMonth, {"2"});
         s.tap(Chooser::yearlyDay, {"-1"});
       }},
      {"yearly on December 31", yearlyDay(1, 12, 31), nullptr},
      {"a stored 30 February stays as it was opened", yearlyDay(1, 2, 30), nullptr},
      {"yearly on the last Monday of May", yearlyNth(1, 5, Position::last, Weekday::monday),
       [](SheetStage& s) {
         s.frequency(Frequency::yearly);
         s.tap(Chooser::yearlyMonth, {"5"});
         s.mode(Mode::yearlyNthWeekday);
         s.tap(Chooser::yearlyPosition, {"-1"});
         s.tap(Chooser::yearlyWeekday, {"Monday"});
       }},
      {"every 20 years on the first Tuesday of March", yearlyNth(20, 3, Position::first, Weekday::tuesday),
       [](SheetStage& s) {
         s.frequency(Frequency::yearly);
         // Twenty is the stepper's upper bound for years; month, position and weekday come from
         // the default draft.
         s.stepTo(20);
         s.mode(Mode::yearlyNthWeekday);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    {
      // The inner braces end this stage, and with it its window, before the second one opens.
      SheetStage stage(Draft::initFromRecurrence(row.rule, anchor(), berlin()));
      EXPECT_EQ(stage.sheet().summaryText().toStdString(), row.rule.summary());
      const auto description = stage.sheet().descriptionText();
      // Both sides are optional, so a rule without a description has to leave the sheet without
      // one.
      EXPECT_EQ(description ? std::optional(description->toStdString()) : std::nullopt, row.rule.fullDescription());
      ASSERT_TRUE(stage.sheet().isSaveEnabled());
      UI::Testing::click(*stage.sheet().buttons().primaryButton());
      harness().settle();
      ASSERT_EQ(stage.saved.size(), 1u);
      EXPECT_EQ(stage.saved.front(), row.rule);
    }
    if (row.build) {
      SheetStage stage(defaultDraft());
      row.build(stage);
      // The draft is compared before saving, so a failure shows whether the controls or the save
      // went wrong.
      EXPECT_EQ(stage.sheet().draft().recurrence(), row.rule);
      EXPECT_EQ(stage.sheet().summaryText().toStdString(), row.rule.summary());
      UI::Testing::click(*stage.sheet().buttons().primaryButton());
      harness().settle();
      ASSERT_EQ(stage.saved.size(), 1u);
      EXPECT_EQ(stage.saved.front(), row.rule);
    }
  }
}

TEST_F(RecurrenceSheet, IntervalsKeepTheirBoundsUnitsAndTheirOwnFrequency) {
  struct Row {
    Frequency frequency;
    std::int64_t maximum;
    const char* label;
    const char* singular;
    const char* plural;
  };
  const Row rows[] = {{Frequency::daily, 365, "Interval days", "day", "days"},
                      {Frequency::weekly, 52, "Interval weeks", "week", "weeks"},
                      {Frequency::monthly, 24, "Interval months", "month", "months"},
                      {Frequency::yearly, 20, "Interval years", "year", "years"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Draft draft = defaultDraft();
    draft.selectedFrequency = row.frequency;
    SheetStage stage(draft);
    EXPECT_EQ(stage.sheet().unitText(), row.singular);
    EXPECT_EQ(stage.sheet().intervalStepper().accessibleName(), row.label);
    Draft atMost = stage.sheet().draft();
    // Starting one below the bound spares hundreds of clicks: for days it sets 364, and the steps
    // towards 370 have to end at 365. Going through setDraft() also shows that the stepper follows
    // a draft set from outside.
    Sheet::setInterval(atMost, row.frequency, row.maximum - 1);
    stage.sheet().setDraft(atMost);
    harness().settle();
    stage.stepTo(row.maximum + 5);
    EXPECT_EQ(Sheet::interval(stage.sheet().draft(), row.frequency), row.maximum);
    EXPECT_EQ(stage.sheet().unitText(), row.plural);
    Draft low = stage.sheet().draft();
    // Tried on a copy, without the sheet: values below the lower bound, here 0 and -4, are raised
    // to 1.
    Sheet::setInterval(low, row.frequency, 0);
    EXPECT_EQ(Sheet::interval(low, row.frequency), 1);
    Sheet::setInterval(low, row.frequency, -4);
    EXPECT_EQ(Sheet::interval(low, row.frequency), 1);
  }

  // Switching away and back keeps the weekly interval and days; only the frequency changes.
  SheetStage stage(defaultDraft());
  stage.frequency(Frequency::weekly);
  stage.stepTo(4);
  // Saturday joins the default Tuesday, so the weekly part now differs from the default in both
  // interval and days.
  stage.tap(Chooser::weeklyDays, {"Saturday"});
  const Draft weekly = stage.sheet().draft();
  stage.frequency(Frequency::daily);
  EXPECT_EQ(stage.sheet().shownRows(), std::vector<std::string>{});
  // Daily has an interval of its own, still 1, and not the 4 just set for weeks.
  EXPECT_EQ(stage.sheet().intervalStepper().shownValue(), 1);
  Draft expected = weekly;
  // The weekly draft with the frequency alone changed: comparing whole drafts shows that the
  // switch touched no other field.
  expected.selectedFrequency = Frequency::daily;
  EXPECT_EQ(stage.sheet().draft(), expected);
  stage.frequency(Frequency::weekly);
  EXPECT_EQ(stage.sheet().draft(), weekly);
  EXPECT_EQ(stage.sheet().intervalStepper().shownValue(), 4);
}

// Whatever rows a frequency adds, the sheet grows with them inside the window and its buttons
// stay in sight.
TEST_F(RecurrenceSheet, TheButtonsStayInSightAsRowsAreAdded) {
  struct Case {
    const char* name;
    std::function<void(SheetStage&)> steps;
  };
  const std::vector<Case> cases = {
      {"weekly", [](SheetStage& s) { s.frequency(Frequency::weekly); }},
      {"weekly on three days, every 2 weeks",
       [](SheetStage& s) {
         s.frequency(Frequency::weekly);
         s.stepTo(2);
         s.tap(Chooser::weeklyDays, {"Monday", "Wednesday", "Friday"});
       }},
      {"monthly on the nth weekday",
       [](SheetStage& s) {
         s.frequency(Frequency::monthly);
         s.mode(Mode::monthlyNthWeekday);
       }},
      {"yearly on the nth weekday",
       [](SheetStage& s) {
         s.frequency(Frequency::yearly);
         s.mode(Mode::yearlyNthWeekday);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetStage stage(defaultDraft());
    c.steps(stage);
    Sheet& sheet = stage.sheet();
    EXPECT_TRUE(stage.window.rect().contains(sheet.geometry()));
    for (const char* name : {"Save", "Cancel"}) {
      SCOPED_TRACE(name);
      QWidget& button = UI::Testing::Harness::find(sheet, name);
      // The button can sit in a nested widget, so its corner is mapped into the sheet's
      // coordinates; its own geometry() would be relative to its direct parent.
      const QRect inSheet(button.mapTo(&sheet, QPoint(0, 0)), button.size());
      EXPECT_TRUE(sheet.rect().contains(inSheet)) << "the button at " << inSheet.y() << "+" << inSheet.height()
                                                  << " in a sheet " << sheet.height() << " high";
    }
  }
  SheetStage stage(defaultDraft());
  stage.frequency(Frequency::weekly);
  harness().snapshot(stage.window, "repeat-options-weekly-buttons");
}

// A draft is judged by the fields its frequency and mode use: empty monthlyDays block a save in
// days mode but not in nth-weekday mode. Months have to be 1 to 12, so the neighbours on both
// sides, 0 and 13, are tried.
TEST_F(RecurrenceSheet, SaveIsEnabledOnlyForACompleteDraft) {
  struct Row {
    const char* name;
    std::function<void(Draft&)> change;
    bool enabled;
  };
  const Row rows[] = {
      {"daily", [](Draft&) {}, true},
      {"weekly without a weekday", [](Draft& d) { d.selectedFrequency = Frequency::weekly; d.weeklyDays.clear(); }, false},
      {"weekly with one weekday", [](Draft& d) { d.selectedFrequency = Frequency::weekly; d.weeklyDays = {Weekday::friday}; }, true},
      {"monthly days, none chosen", [](Draft& d) { d.selectedFrequency = Frequency::monthly; d.monthlyDays.clear(); }, false},
      {"nth weekday with no days chosen",
       [](Draft& d) {
         d.selectedFrequency = Frequency::monthly;
         d.monthlyDays.clear();
         d.monthlyMode = TaskRecurrenceMonthlyMode::nthWeekday;
       },
       true},
      {"yearly month 0", [](Draft& d) { d.selectedFrequency = Frequency::yearly; d.yearlyMonth = 0; }, false},
      {"yearly month 13", [](Draft& d) { d.selectedFrequency = Frequency::yearly; d.yearlyMonth = 13; }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Draft draft = defaultDraft();
    row.change(draft);
    SheetStage stage(draft);
    EXPECT_EQ(stage.sheet().buttons().primaryButton()->isEnabled(), row.enabled);
    UI::Testing::click(*stage.sheet().buttons().primaryButton());
    QTest::keyClick(&stage.sheet(), Qt::Key_Return);
    harness().settle();
    // One save from the click and one from Return make 2, as the stage leaves the sheet open after
    // the first; with the button disabled both have to do nothing.
    EXPECT_EQ(stage.saved.size(), row.enabled ? 2u : 0u);
  }
}

// Here rows is what the sheet shows for the draft and title the text on one chooser's button.
// Titles are put in order whatever the order of choosing: days 15, 1 and -1 read Last, 1, 15. Four
// days are still listed one by one, five are counted.
TEST_F(RecurrenceSheet, RowsAndTheirTitlesFollowTheDraft) {
  struct Row {
    const char* name;
    std::function<void(Draft&)> change;
    std::vector<std::string> rows;
    Chooser chooser;
    std::string title;
  };
  const Row rows[] = {
      {"daily: no rows", [](Draft&) {}, {}, Chooser::weeklyDays, "Tue"},
      {"weekly, none chosen",
       [](Draft& d) { d.selectedFrequency = Frequency::weekly; d.weeklyDays.clear(); }, {"weeklyDays"}, Chooser::weeklyDays, "None selected"},
      {"weekly: Saturday then Sunday reads Sunday first",
       [](Draft& d) { d.selectedFrequency = Frequency::weekly; d.weeklyDays = {Weekday::saturday, Weekday::sunday}; },
       {"weeklyDays"}, Chooser::weeklyDays, "Sun, Sat"},
      {"monthly days in order, the last day first",
       [](Draft& d) { d.selectedFrequency = Frequency::monthly; d.monthlyDays = {15, 1, -1}; },
       {"monthlyMode", "monthlyDays"}, Chooser::monthlyDays, "Last, 1, 15"},
      {"four days listed", [](Draft& d) { d.selectedFrequency = Frequency::monthly; d.monthlyDays = {1, 2, 3, 4}; },
       {"monthlyMode", "monthlyDays"}, Chooser::monthlyDays, "1, 2, 3, 4"},
      {"five days counted", [](Draft& d) { d.selectedFrequency = Frequency::monthly; d.monthlyDays = {1, 2, 3, 4, 5}; },
       {"monthlyMode", "monthlyDays"}, Chooser::monthlyDays, "5 days"},
      {"monthly nth weekday on the last",
       [](Draft& d) {
         d.selectedFrequency = Frequency::monthly;
         d.monthlyMode = TaskRecurrenceMonthlyMode::nthWeekday;
         d.monthlyOrdinal = Position::last;
       },
       {"monthlyMode", "monthlyNthWeekday"}, Chooser::monthlyPosition, "Last"},
      {"a month outside the year", [](Draft& d) { d.selectedFrequency = Frequency::yearly; d.yearlyMonth = 13; },
       {"yearlyMonth", "yearlyMode", "yearlyDay"}, Chooser::yearlyMonth, "None"},
      {"the last day", [](Draft& d) { d.selectedFrequency = Frequency::yearly; d.yearlyDay = -1; },
       {"yearlyMonth", "yearlyMode", "yearlyDay"}, Chooser::yearlyDay, "Last day"},
      {"day 31", [](Draft& d) { d.selectedFrequency = Frequency::yearly; d.yearlyDay = 31; },
       {"yearlyMonth", "yearlyMode", "yearlyDay"}, Chooser::yearlyDay, "31"},
      {"yearly nth weekday", [](Draft& d) { d.selectedFrequency = Frequency::yearly; d.yearlyMode = TaskRecurrenceYearlyMode::nthWeekday; },
       {"yearlyMonth", "yearlyMode", "yearlyNthWeekday"}, Chooser::yearlyWeekday, "Tuesday"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Draft draft = defaultDraft();
    row.change(draft);
    SheetStage stage(draft);
    EXPECT_EQ(stage.sheet().shownRows(), row.rows);
    // A selector has its title even when its row isn't shown, which is how the daily case can read
    // Tue.
    const auto& button = stage.sheet().selector(row.chooser).button().props();
    EXPECT_EQ(button.title.localizedText(), row.title);
  }
  // The label of the nth-weekday rows is a text, never its key.
  EXPECT_EQ(Platform::localized("dayOfWeekRecurrenceLabel"), "On the");

  // A mode button writes only the mode: switching back restores the days.
  Draft draft = defaultDraft();
  draft.selectedFrequency = Frequency::monthly;
  // Days other than the default 3, so a mode switch that reset them would be noticed.
  draft.monthlyDays = {5, 20};
  SheetStage stage(draft);
  stage.mode(Mode::monthlyNthWeekday);
  EXPECT_TRUE(stage.sheet().modeButton(Mode::monthlyNthWeekday).props().isSelected);
  stage.mode(Mode::monthlyDaysOfMonth);
  EXPECT_EQ(stage.sheet().draft(), draft);
}

TEST_F(RecurrenceSheet, ChoosersListMarkAndCloseAsTheirChoiceAsks) {
  // Drops header rows, which are no choices, so that lists compare as plain option keys.
  const auto keys = [](const PickerListView& list) {
    std::vector<std::string> out;
    for (const auto& k : list.keys()) {
      if (k != "header") out.push_back(k);
    }
    return out;
  };
  // Builds the expected keys: days(30) is 1 to 30 and then -1 for the last day, 31 entries in all.
  const auto days = [](std::int64_t last) {
    std::vector<std::string> out;
    for (std::int64_t d = 1; d <= last; ++d) out.push_back(std::to_string(d));
    out.push_back("-1");
    return out;
  };

  Draft draft = defaultDraft();
  draft.selectedFrequency = Frequency::monthly;
  draft.monthlyDays = {31};
  SheetStage stage(draft);
  {
    PickerListView& list = stage.open(Chooser::monthlyDays);
    auto with31 = days(30);
    // Position end() - 1 puts 31 between 30 and the closing -1.
    with31.insert(with31.end() - 1, "31");
    EXPECT_EQ(keys(list), with31);
    EXPECT_TRUE(list.row("31")->props().isSelected);
    list.centre("31");
    harness().settle();
    UI::Testing::click(*list.row("31"));  // several may be chosen: the panel stays and 31 leaves the list
    harness().settle();
    ASSERT_TRUE(stage.sheet().selector(Chooser::monthlyDays).isSelected());
    // The panel is still open, so open() returns its list without a click. Taking 31 off leaves no
    // day chosen, and the list is back to 30 days plus the last.
    EXPECT_EQ(keys(stage.open(Chooser::monthlyDays)), days(30));
    stage.open(Chooser::monthlyDays).centre("-1");
    harness().settle();
    UI::Testing::click(*stage.open(Chooser::monthlyDays).row("-1"));
    harness().settle();
    EXPECT_EQ(stage.sheet().draft().monthlyDays, std::set<std::int64_t>{-1});
    // Escape closes the panel only; the sheet stays and nothing is cancelled.
    stage.closePanel(Chooser::monthlyDays);
    EXPECT_FALSE(stage.sheet().selector(Chooser::monthlyDays).isSelected());
    EXPECT_TRUE(stage.handle.isOpen());
    EXPECT_EQ(stage.cancels, 0);
  }

  // The yearly days are those the month can have; a month without the chosen day takes the last day.
  struct Row {
    const char* name;
    std::int64_t month;
    std::int64_t day;
    std::vector<std::string> listed;
  };
  auto january31 = days(30);
  january31.insert(january31.end() - 1, "31");
  // February lists 29 days, as a rule names no year, and April 30. January lists 30 as well,
  // because 31 is offered only once it is chosen, as in the last case.
  const Row rows[] = {{"February", 2, 3, days(29)}, {"April", 4, 3, days(30)}, {"January", 1, 3, days(30)}, {"January on the 31st", 1, 31, january31}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Draft yearly = defaultDraft();
    yearly.selectedFrequency = Frequency::yearly;
    yearly.yearlyMonth = row.month;
    yearly.yearlyDay = row.day;
    EXPECT_EQ(Sheet::yearlyDayOptions(yearly).size(), row.listed.size());
    SheetStage s(yearly);
    EXPECT_EQ(keys(s.open(Chooser::yearlyDay)), row.listed);
    s.closePanel(Chooser::yearlyDay);
  }
  Draft yearly = defaultDraft();
  yearly.selectedFrequency = Frequency::yearly;
  yearly.yearlyMonth = 1;
  yearly.yearlyDay = 31;
  SheetStage s(yearly);
  UI::Testing::click(*s.open(Chooser::yearlyMonth).row("4"));  // one choice: the panel closes
  harness().settle();
  EXPECT_FALSE(s.sheet().selector(Chooser::yearlyMonth).isSelected());
  EXPECT_EQ(s.sheet().draft().yearlyMonth, 4);
  // April has no 31st, so the day turned to -1 when the month was picked.
  EXPECT_EQ(s.sheet().draft().yearlyDay, -1);
  UI::Testing::click(*s.open(Chooser::yearlyMonth).row("5"));
  harness().settle();
  EXPECT_EQ(s.sheet().draft().yearlyDay, -1);  // the last day stays the last day
  s.open(Chooser::yearlyDay).centre("15");
  harness().settle();
  UI::Testing::click(*s.open(Chooser::yearlyDay).row("15"));
  harness().settle();
  EXPECT_FALSE(s.sheet().selector(Chooser::yearlyDay).isSelected());
  EXPECT_EQ(s.sheet().draft().recurrence(), yearlyDay(1, 5, 15));
  // The position chooser marks the sheet's position only.
  PickerListView& positions = s.open(Chooser::yearlyPosition);
  // Key 1 is the first position, the default; streaming the key names the row that fails.
  for (const auto& key : keys(positions)) EXPECT_EQ(positions.row(key)->props().isSelected, key == "1") << key;
}

TEST_F(RecurrenceSheet, KeysFocusAndCancel) {
  {
    SheetStage stage(defaultDraft());
    // Focus starts on the frequency picker's chosen segment.
    EXPECT_EQ(QApplication::focusWidget(), stage.sheet().frequencyPicker().segment(0));
    // Return is sent to the focused segment and not to the sheet, so this also shows that the
    // segment doesn't keep the key for itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    harness().settle();
    EXPECT_EQ(stage.saved, std::vector<Recurrence>{Recurrence(Frequency::daily, 1)});
    EXPECT_TRUE(stage.handle.isOpen());  // the presenter closes it
  }
  {
    SheetStage stage(defaultDraft());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    harness().settle();
    EXPECT_EQ(stage.cancels, 1);
    EXPECT_TRUE(stage.saved.empty());
  }
  {
    // An outside click leaves the sheet open.
    SheetStage stage(defaultDraft());
    UI::Testing::click(stage.window, QPoint(4, 4));
    harness().settle();
    EXPECT_TRUE(stage.handle.isOpen());
    UI::Testing::click(*stage.sheet().buttons().secondaryButton());
    harness().settle();
    // A count of 1 covers both steps: the outside click added nothing and the cancel button added
    // one.
    EXPECT_EQ(stage.cancels, 1);
  }
}

// Opens rules from event lines. Where the sheet can express a rule, saving untouched gives it back
// with COUNT or UNTIL kept, and missing parts are taken from the anchor: weekly becomes Tuesday,
// monthly the 3rd, yearly March 3. What it can't express, such as two positions, a missing one, or
// a fifth or second-to-last weekday, opens read-only.
TEST_F(RecurrenceSheet, EventLinesOpenUntouchedOrReadOnly) {
  struct Row {
    const char* name;
    std::string line;
    bool editable;
    // The rule saving untouched hands back; the line's own rule when absent.
    std::optional<Recurrence> saved = std::nullopt;
  };
  const Row rows[] = {
      {"daily", "RRULE:FREQ=DAILY", true},
      {"every 2 days, 10 times", "RRULE:FREQ=DAILY;INTERVAL=2;COUNT=10", true},
      {"weekly on two days until a date", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20261231T225959Z", true},
      {"weekly without days: the event's own weekday", "RRULE:FREQ=WEEKLY", true,
       Recurrence(Frequency::weekly, 1, {Weekday::tuesday})},
      {"monthly on the second Tuesday", "RRULE:FREQ=MONTHLY;BYDAY=2TU", true},
      {"monthly on the last Friday, 5 times", "RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=5", true},
      {"monthly on days, written in order", "RRULE:FREQ=MONTHLY;BYMONTHDAY=15,1", true, monthlyDays(1, {1, 15})},
      {"monthly without days: the event's own day", "RRULE:FREQ=MONTHLY", true, monthlyDays(1, {3})},
      {"yearly without a day: the event's own date", "RRULE:FREQ=YEARLY;INTERVAL=2", true, yearlyDay(2, 3, 3)},
      {"two positioned weekdays", "RRULE:FREQ=MONTHLY;BYDAY=1MO,3MO", false},
      {"a fifth Friday", "RRULE:FREQ=MONTHLY;BYDAY=5FR", false},
      {"a monthly weekday without a position", "RRULE:FREQ=MONTHLY;BYDAY=TU;COUNT=4", false},
      {"a second-to-last weekday", "RRULE:FREQ=MONTHLY;BYDAY=-2MO", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A second, daily line follows the rule to show that the first one decides.
    const auto opened = RecurrenceSheetEventRule::open(std::vector<std::string>{row.line, "RRULE:FREQ=DAILY"}, anchor(), berlin());
    EXPECT_EQ(!opened.readOnlySummary.has_value(), row.editable);
    SheetStage stage(opened.draft, ZelCore::Appearance::light, opened.readOnlySummary);
    if (!row.editable) {
      EXPECT_TRUE(stage.sheet().isReadOnly());
      // Read-only mode has no save button, so Return is used below to try a save.
      EXPECT_EQ(stage.sheet().buttons().primaryButton(), nullptr);
      const auto event = ZelCore::EventRecurrence::parse(row.line);
      // A line the core can parse is described in words; one it can't parse is expected to appear
      // as it stands.
      EXPECT_EQ(stage.sheet().summaryText().toStdString(), event ? event->humanDescription() : row.line);
      QTest::keyClick(&stage.sheet(), Qt::Key_Return);
      harness().settle();
      EXPECT_TRUE(stage.saved.empty());
      continue;
    }
    UI::Testing::click(*stage.sheet().buttons().primaryButton());
    harness().settle();
    ASSERT_EQ(stage.saved.size(), 1u);
    // value_or() evaluates its argument even when saved is set, so every editable line in the
    // table has to parse.
    EXPECT_EQ(stage.saved.front(), row.saved.value_or(*Recurrence::parse(row.line)));
  }
  // No lines at all and a line that is no rule both fall back to the default draft.
  EXPECT_EQ(RecurrenceSheetEventRule::open(std::nullopt, anchor(), berlin()).draft, defaultDraft());
  EXPECT_EQ(RecurrenceSheetEventRule::open(std::vector<std::string>{"nonsense"}, anchor(), berlin()).draft, defaultDraft());
}

TEST_F(RecurrenceSheet, SnapshotsOfEachFrequencyAndAChooserInLightAndDark) {
  // Uses a folder next to the test binary when the variable is unset or empty; a value given from
  // outside is kept. Once set here, it stays for the rest of the process.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/components").toLocal8Bit());
  }
  const std::pair<const char*, Recurrence> rules[] = {
      {"daily", Recurrence(Frequency::daily, 2)},
      {"weekly", Recurrence(Frequency::weekly, 1, {Weekday::monday, Weekday::friday})},
      {"monthly", monthlyNth(1, Position::last, Weekday::friday)},
      {"yearly", yearlyDay(1, 3, 3)},
  };
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string suffix = appearance == ZelCore::Appearance::light ? "-light" : "-dark";
    for (const auto& [name, rule] : rules) {
      SheetStage stage(Draft::initFromRecurrence(rule, anchor(), berlin()), appearance);
      // Asks only that the picture was written, under a name such as recurrence-sheet-weekly-dark;
      // its content isn't compared.
      EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, std::string("recurrence-sheet-") + name + suffix)));
    }
    Draft draft = defaultDraft();
    draft.selectedFrequency = Frequency::monthly;
    draft.monthlyDays = {1, 15};
    SheetStage stage(draft, appearance);
    stage.open(Chooser::monthlyDays);
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, "recurrence-sheet-chooser" + suffix)));
  }
}

}  // namespace
}  // namespace Vorna::Testing
