/*
 * Checks how a recurrence draft is filled from an anchor date or a stored rule, edited, and turned
 * back into a Recurrence. A draft takes its starting choices from the anchor's day in the Berlin
 * calendar, is changed by writing its fields or by apply with an Edit value, and is then read
 * through recurrence() and isIncomplete(). The tables that compare whole drafts let each row
 * change a copy of a known draft, so a field that moves unexpectedly fails the row too. The last
 * tests cover the free functions around the draft: the summary text, the quick rule for a task and
 * the presets looked up by label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/TaskEditor/RecurrenceRules.hpp"
#include "app/Sources/TaskEditor/RecurrenceSummary.hpp"
#include "app/Sources/Components/TaskRecurrenceDraftState.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"

namespace {

using Vorna::TaskRecurrenceDraftState;
using Vorna::TaskRecurrenceMonthlyMode;
using Vorna::TaskRecurrenceYearlyMode;
using Vorna::Testing::berlin;
using Vorna::Testing::berlinTime;
using ZelCore::Recurrence;
using ZelCore::Weekday;
using Frequency = Recurrence::Frequency;
using Ordinal = Recurrence::OrdinalPosition;
namespace Edit = Vorna::RecurrenceDraftEdit;

// The constructor fills the choices of every frequency, not just the selected one, so that
// switching frequency later finds values that fit the anchor. Each expectation below can be
// derived from Wednesday 15 January 2025 alone.
TEST(TaskRecurrenceDraft, DefaultsComeFromTheAnchorInTheCalendar) {
  // Wednesday 15 January 2025.
  const TaskRecurrenceDraftState draft(berlinTime(2025, 1, 15), Frequency::weekly, berlin());
  EXPECT_EQ(draft.selectedFrequency, Frequency::weekly);
  EXPECT_EQ(draft.dailyInterval, 1);
  EXPECT_EQ(draft.weeklyInterval, 1);
  EXPECT_EQ(draft.monthlyInterval, 1);
  EXPECT_EQ(draft.yearlyInterval, 1);
  EXPECT_EQ(draft.weeklyDays, std::set<Weekday>{Weekday::wednesday});
  EXPECT_EQ(draft.monthlyMode, TaskRecurrenceMonthlyMode::daysOfMonth);
  EXPECT_EQ(draft.monthlyDays, std::set<std::int64_t>{15});
  // The 15th has two full weeks before it, (15 - 1) / 7 = 2, so it is the third Wednesday; the
  // 22nd is still in January, so it is not the last one.
  EXPECT_EQ(draft.monthlyOrdinal, Ordinal::third);
  EXPECT_EQ(draft.monthlyWeekday, Weekday::wednesday);
  EXPECT_EQ(draft.yearlyMode, TaskRecurrenceYearlyMode::dayOfMonth);
  EXPECT_EQ(draft.yearlyMonth, 1);
  EXPECT_EQ(draft.yearlyDay, 15);
  // The flag starts out true because the anchor itself supplies a day of the month. A stored
  // nth-weekday rule is what clears it, as a later test shows.
  EXPECT_TRUE(draft.yearlyHasPickedDayOfMonth);
  EXPECT_EQ(draft.yearlyOrdinal, Ordinal::third);
  EXPECT_EQ(draft.yearlyWeekday, Weekday::wednesday);
  // The monthly and yearly choices are filled in as well, yet the built rule carries only the
  // weekly interval and days.
  EXPECT_EQ(draft.recurrence(), Recurrence(Frequency::weekly, 1, {Weekday::wednesday}));

  // Just after midnight in Berlin is still the previous evening in UTC: the calendar's day counts.
  const TaskRecurrenceDraftState early(berlinTime(2025, 1, 16, 0, 30), Frequency::monthly, berlin());
  // 00:30 on the 16th in Berlin is 23:30 on the 15th in UTC. Reading the day in UTC would give 15
  // and Wednesday here instead of 16 and Thursday.
  EXPECT_EQ(early.monthlyDays, std::set<std::int64_t>{16});
  EXPECT_EQ(early.weeklyDays, std::set<Weekday>{Weekday::thursday});
}

// The ordinal counts whole weeks before the day, except that a day whose next occurrence falls in
// another month is called last, even when it is also the fourth. A weekday's fifth occurrence is
// therefore last too.
TEST(TaskRecurrenceDraft, OrdinalOfTheAnchorMakesTheLastOccurrenceLast) {
  struct Row {
    std::string name;
    Platform::Date date;
    Ordinal expected;
  };
  // The rows sit on both sides of each boundary. In January 24 + 7 = 31 is still inside the month,
  // so the 24th is fourth, while 25 + 7 = 32 is outside, so the 25th is last. 22 February + 7
  // gives 1 March in 2025 but 29 February in 2024, which is why the same day number has two
  // answers.
  const Row rows[] = {
      {"1st", berlinTime(2025, 1, 1), Ordinal::first},
      {"7th", berlinTime(2025, 1, 7), Ordinal::first},
      {"8th", berlinTime(2025, 1, 8), Ordinal::second},
      {"15th", berlinTime(2025, 1, 15), Ordinal::third},
      {"22nd of a 31-day month", berlinTime(2025, 1, 22), Ordinal::fourth},
      {"24th of a 31-day month, a week later still in the month", berlinTime(2025, 1, 24), Ordinal::fourth},
      {"25th of a 31-day month, a week later in February", berlinTime(2025, 1, 25), Ordinal::last},
      {"22nd of a 28-day February", berlinTime(2025, 2, 22), Ordinal::last},
      {"22nd of a 29-day February", berlinTime(2024, 2, 22), Ordinal::fourth},
      {"29th", berlinTime(2025, 3, 29), Ordinal::last},
      {"31st", berlinTime(2025, 3, 31), Ordinal::last},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TaskRecurrenceDraftState::anchorOrdinal(row.date, berlin()), row.expected);
    // The constructor must agree with the static function, for the monthly and the yearly ordinal
    // alike, whichever frequency is selected.
    const TaskRecurrenceDraftState draft(row.date, Frequency::monthly, berlin());
    EXPECT_EQ(draft.monthlyOrdinal, row.expected);
    EXPECT_EQ(draft.yearlyOrdinal, row.expected);
  }
}

// A stored rule overrides just the choices it speaks about; everything else stays as the anchor
// would have set it. The expected draft is therefore written as a difference from a fresh one.
TEST(TaskRecurrenceDraft, StoredRulesShowTheirOwnChoicesAndKeepTheOthersFromTheAnchor) {
  const Platform::Date anchor = berlinTime(2025, 1, 15);  // a Wednesday
  // This baseline is daily, so each row for another frequency has to set selectedFrequency in its
  // expectation, while the daily rows leave it alone.
  const TaskRecurrenceDraftState fromAnchor(anchor, Frequency::daily, berlin());
  struct Row {
    std::string name;
    Recurrence rule;
    std::function<void(TaskRecurrenceDraftState&)> expect;
  };
  const std::vector<Row> rows = {
      {"daily every 3", Recurrence(Frequency::daily, 3),
       [](auto& d) { d.dailyInterval = 3; }},
      {"weekly on two days", Recurrence(Frequency::weekly, 2, {Weekday::monday, Weekday::friday}),
       [](auto& d) {
         d.selectedFrequency = Frequency::weekly;
         d.weeklyInterval = 2;
         d.weeklyDays = {Weekday::monday, Weekday::friday};
       }},
      {"weekly without days", Recurrence(Frequency::weekly, 1),
       [](auto& d) {
         d.selectedFrequency = Frequency::weekly;
         // An empty weekday set is taken over as it is and does not fall back to the anchor's
         // Wednesday. A monthly rule without a pattern behaves differently: it keeps the anchor's
         // 15th.
         d.weeklyDays = {};
       }},
      {"monthly on days", Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{3, -1}}),
       [](auto& d) {
         d.selectedFrequency = Frequency::monthly;
         // The rule lists 3 before -1, but the draft holds a sorted set, so the order in the
         // stored rule does not matter to the comparison.
         d.monthlyDays = {-1, 3};
       }},
      {"monthly on the last Friday",
       Recurrence(Frequency::monthly, 4, {}, Recurrence::MonthlyNthWeekday{Ordinal::last, Weekday::friday}),
       [](auto& d) {
         d.selectedFrequency = Frequency::monthly;
         d.monthlyInterval = 4;
         // The rule names no days of the month, so monthlyDays is not mentioned here and must
         // still hold the anchor's 15.
         d.monthlyMode = TaskRecurrenceMonthlyMode::nthWeekday;
         d.monthlyOrdinal = Ordinal::last;
         d.monthlyWeekday = Weekday::friday;
       }},
      {"monthly without a pattern keeps the anchor's day", Recurrence(Frequency::monthly, 1),
       [](auto& d) { d.selectedFrequency = Frequency::monthly; }},
      {"yearly on a day", Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{3, 9}),
       [](auto& d) {
         d.selectedFrequency = Frequency::yearly;
         d.yearlyMonth = 3;
         d.yearlyDay = 9;
       }},
      {"yearly on the second Monday of June",
       Recurrence(Frequency::yearly, 1, {}, std::nullopt,
                  Recurrence::YearlyNthWeekday{6, Ordinal::second, Weekday::monday}),
       [](auto& d) {
         d.selectedFrequency = Frequency::yearly;
         d.yearlyMode = TaskRecurrenceYearlyMode::nthWeekday;
         d.yearlyMonth = 6;
         d.yearlyOrdinal = Ordinal::second;
         d.yearlyWeekday = Weekday::monday;
         // Only the flag is cleared. yearlyDay keeps the anchor's 15, so a day is still there if
         // the mode is changed back.
         d.yearlyHasPickedDayOfMonth = false;
       }},
      {"a month beyond December is copied as it stands",
       Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{13, 1}),
       [](auto& d) {
         d.selectedFrequency = Frequency::yearly;
         // Loading does not clamp the month, unlike the SetYearlyMonth edit, which turns 14 into
         // 12. The odd value stays visible in the draft and is reported by isIncomplete() instead.
         d.yearlyMonth = 13;
         d.yearlyDay = 1;
       }},
      {"patterns of other frequencies are ignored",
       Recurrence(Frequency::daily, 1, {Weekday::sunday}, Recurrence::MonthlyDayOfMonth{{9}}),
       [](auto&) {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from its own copy, so the changes of one row cannot leak into the next.
    TaskRecurrenceDraftState expected = fromAnchor;
    row.expect(expected);
    const auto draft = TaskRecurrenceDraftState::initFromRecurrence(row.rule, anchor, berlin());
    EXPECT_EQ(draft, expected);
  }
  // Index 8 is the row with month 13. A row inserted before it shifts the position, and this line
  // then checks a different rule.
  EXPECT_TRUE(TaskRecurrenceDraftState::initFromRecurrence(rows[8].rule, anchor, berlin()).isIncomplete());
}

// One draft is switched through several frequencies and modes without being reset, so the choices
// left from each earlier step must not show up in the next rule.
TEST(TaskRecurrenceDraft, BuildsOnlyTheSelectedFrequencysRule) {
  TaskRecurrenceDraftState draft(berlinTime(2025, 1, 15), Frequency::monthly, berlin());
  draft.monthlyDays = {15, -1, 3};
  // Monday is set although the frequency is monthly; the expected rule has an empty weekday list.
  draft.weeklyDays = {Weekday::monday};
  // The days come out in ascending order because they are kept in a set: 15, -1, 3 becomes -1, 3,
  // 15.
  EXPECT_EQ(draft.recurrence(), Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{-1, 3, 15}}));

  // Changing the mode alone is enough, because the third Wednesday was already worked out from the
  // anchor.
  draft.monthlyMode = TaskRecurrenceMonthlyMode::nthWeekday;
  EXPECT_EQ(draft.recurrence(),
            Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyNthWeekday{Ordinal::third, Weekday::wednesday}));

  draft.selectedFrequency = Frequency::yearly;
  // Both yearly modes share this month: it appears in the day rule just below and again in the
  // nth-weekday rule after it.
  draft.yearlyMonth = 2;
  draft.yearlyDay = 31;  // not clamped to February
  EXPECT_EQ(draft.recurrence(),
            Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{2, 31}));
  draft.yearlyMode = TaskRecurrenceYearlyMode::nthWeekday;
  EXPECT_EQ(draft.recurrence(), Recurrence(Frequency::yearly, 1, {}, std::nullopt,
                                           Recurrence::YearlyNthWeekday{2, Ordinal::third, Weekday::wednesday}));

  draft.selectedFrequency = Frequency::daily;
  // The built rule never gets an interval of 0; it is raised to 1. The draft itself keeps the 0,
  // and the completeness test expects such a daily draft to count as incomplete.
  draft.dailyInterval = 0;
  EXPECT_EQ(draft.recurrence(), Recurrence(Frequency::daily, 1));
}

// What a draft needs depends on the selected frequency and mode: a daily one an interval of at
// least 1, a weekly one a weekday, a monthly one a day unless it uses the nth weekday, and a
// yearly one a month from 1 to 12.
TEST(TaskRecurrenceDraft, CompletenessByFrequency) {
  struct Row {
    std::string name;
    std::function<void(TaskRecurrenceDraftState&)> change;
    bool incomplete;
  };
  const std::vector<Row> rows = {
      {"a fresh draft", [](auto&) {}, false},
      {"daily interval 0", [](auto& d) { d.dailyInterval = 0; }, true},
      {"weekly interval 0 is raised when built",
       [](auto& d) {
         d.selectedFrequency = Frequency::weekly;
         // A zero interval makes the daily draft above incomplete but not the weekly one, which
         // still has the anchor's Wednesday.
         d.weeklyInterval = 0;
       },
       false},
      {"weekly without days",
       [](auto& d) {
         d.selectedFrequency = Frequency::weekly;
         // Wednesday is the only weekday a fresh draft has, so toggling it once empties the set.
         d.apply(Edit::ToggleWeeklyDay{Weekday::wednesday});
       },
       true},
      {"weekly day toggled off and on",
       [](auto& d) {
         d.selectedFrequency = Frequency::weekly;
         d.apply(Edit::ToggleWeeklyDay{Weekday::wednesday});
         // The second toggle puts Wednesday back, which shows that an empty set is a passing state
         // and not an error that sticks.
         d.apply(Edit::ToggleWeeklyDay{Weekday::wednesday});
       },
       false},
      {"monthly without days",
       [](auto& d) {
         d.selectedFrequency = Frequency::monthly;
         d.monthlyDays.clear();
       },
       true},
      {"monthly nth weekday needs no days",
       [](auto& d) {
         d.selectedFrequency = Frequency::monthly;
         d.monthlyDays.clear();
         // The empty day set no longer counts in this mode, since the ordinal and weekday come
         // from the anchor.
         d.monthlyMode = TaskRecurrenceMonthlyMode::nthWeekday;
       },
       false},
      {"yearly month 0",
       [](auto& d) {
         d.selectedFrequency = Frequency::yearly;
         // Writing the field directly goes round the clamping in apply. That is how 0 and 13 can
         // be tested here at all.
         d.yearlyMonth = 0;
       },
       true},
      {"yearly month 13",
       [](auto& d) {
         d.selectedFrequency = Frequency::yearly;
         d.yearlyMonth = 13;
       },
       true},
      {"yearly month 12",
       [](auto& d) {
         d.selectedFrequency = Frequency::yearly;
         d.yearlyMonth = 12;
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskRecurrenceDraftState draft(berlinTime(2025, 1, 15), Frequency::daily, berlin());
    row.change(draft);
    EXPECT_EQ(draft.isIncomplete(), row.incomplete);
  }
}

// Intervals have a lower bound of 1 and months are held between 1 and 12, while a day of the month
// is stored as given. This is the counterpart to loading a stored rule, where the month is not
// clamped.
TEST(TaskRecurrenceDraft, EditsClampIntervalsAndMonthsButNotDays) {
  struct Row {
    std::string name;
    Vorna::TaskRecurrenceDraftMutation edit;
    std::function<void(TaskRecurrenceDraftState&)> expect;
  };
  // Each expectation names the single field that the edit may change. Toggling day 15 removes the
  // only day and leaves the set empty, with no fallback to the anchor, and changing a mode keeps
  // the choices of the other mode.
  const std::vector<Row> rows = {
      {"daily 5", Edit::SetDailyInterval{5}, [](auto& d) { d.dailyInterval = 5; }},
      {"daily 0 becomes 1", Edit::SetDailyInterval{0}, [](auto& d) { d.dailyInterval = 1; }},
      {"weekly -3 becomes 1", Edit::SetWeeklyInterval{-3}, [](auto& d) { d.weeklyInterval = 1; }},
      {"weekly 200 has no upper bound", Edit::SetWeeklyInterval{200}, [](auto& d) { d.weeklyInterval = 200; }},
      {"a second weekday", Edit::ToggleWeeklyDay{Weekday::friday},
       [](auto& d) { d.weeklyDays.insert(Weekday::friday); }},
      {"monthly 0 becomes 1", Edit::SetMonthlyInterval{0}, [](auto& d) { d.monthlyInterval = 1; }},
      {"monthly mode keeps the days", Edit::SetMonthlyMode{TaskRecurrenceMonthlyMode::nthWeekday},
       [](auto& d) { d.monthlyMode = TaskRecurrenceMonthlyMode::nthWeekday; }},
      {"the last day added", Edit::ToggleMonthlyDay{-1}, [](auto& d) { d.monthlyDays.insert(-1); }},
      {"the anchor's day removed", Edit::ToggleMonthlyDay{15}, [](auto& d) { d.monthlyDays.clear(); }},
      {"monthly ordinal", Edit::SetMonthlyOrdinal{Ordinal::last}, [](auto& d) { d.monthlyOrdinal = Ordinal::last; }},
      {"monthly weekday", Edit::SetMonthlyWeekday{Weekday::sunday},
       [](auto& d) { d.monthlyWeekday = Weekday::sunday; }},
      {"yearly -1 becomes 1", Edit::SetYearlyInterval{-1}, [](auto& d) { d.yearlyInterval = 1; }},
      {"yearly mode", Edit::SetYearlyMode{TaskRecurrenceYearlyMode::nthWeekday},
       [](auto& d) { d.yearlyMode = TaskRecurrenceYearlyMode::nthWeekday; }},
      {"month 0 becomes 1", Edit::SetYearlyMonth{0}, [](auto& d) { d.yearlyMonth = 1; }},
      {"month 14 becomes 12", Edit::SetYearlyMonth{14}, [](auto& d) { d.yearlyMonth = 12; }},
      {"day 31 as it stands", Edit::SetYearlyDay{31}, [](auto& d) { d.yearlyDay = 31; }},
      {"yearly ordinal", Edit::SetYearlyOrdinal{Ordinal::first}, [](auto& d) { d.yearlyOrdinal = Ordinal::first; }},
      {"yearly weekday", Edit::SetYearlyWeekday{Weekday::saturday},
       [](auto& d) { d.yearlyWeekday = Weekday::saturday; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The draft is weekly for every row, so the monthly and yearly edits also prove that editing a
    // hidden choice does not switch the frequency.
    TaskRecurrenceDraftState draft(berlinTime(2025, 1, 15), Frequency::weekly, berlin());
    TaskRecurrenceDraftState expected = draft;
    row.expect(expected);
    draft.apply(row.edit);
    EXPECT_EQ(draft, expected);
  }

  // A picked day sets the flag again after a stored nth-weekday rule cleared it; nothing touches
  // the anchor or the frequency.
  auto draft = TaskRecurrenceDraftState::initFromRecurrence(
      Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyNthWeekday{6, Ordinal::second, Weekday::monday}),
      berlinTime(2025, 1, 15), berlin());
  draft.apply(Edit::SetYearlyDay{4});
  EXPECT_TRUE(draft.yearlyHasPickedDayOfMonth);
  EXPECT_EQ(draft.anchorDate, berlinTime(2025, 1, 15));
  EXPECT_EQ(draft.selectedFrequency, Frequency::yearly);
}

// The monthly name is plural and the yearly one singular. Each parser takes only its own spelling
// and answers nullopt for the other, so the two texts must not be swapped where they are stored or
// read.
TEST(TaskRecurrenceDraft, ModesHaveTheirNamesAsText) {
  EXPECT_EQ(Vorna::rawValue(TaskRecurrenceMonthlyMode::daysOfMonth), "daysOfMonth");
  EXPECT_EQ(Vorna::monthlyModeFromRawValue("nthWeekday"), TaskRecurrenceMonthlyMode::nthWeekday);
  EXPECT_EQ(Vorna::monthlyModeFromRawValue("dayOfMonth"), std::nullopt);
  EXPECT_EQ(Vorna::yearlyModeFromRawValue("dayOfMonth"), TaskRecurrenceYearlyMode::dayOfMonth);
  EXPECT_EQ(Vorna::yearlyModeFromRawValue("daysOfMonth"), std::nullopt);
}

TEST(RecurrenceSummary, NamesWhenTheQuickRuleFalls) {
  const Platform::Date anchor = berlinTime(2026, 3, 3);  // a Tuesday
  // A daily rule falls on every day, so there is no weekday or date to name and the result is
  // empty.
  EXPECT_EQ(Vorna::RecurrenceSummary::text(Frequency::daily, anchor, berlin()), std::nullopt);
  EXPECT_EQ(Vorna::RecurrenceSummary::text(Frequency::weekly, anchor, berlin()), "Every Tuesday");
  EXPECT_EQ(Vorna::RecurrenceSummary::text(Frequency::monthly, anchor, berlin()), "On the 3rd");
  EXPECT_EQ(Vorna::RecurrenceSummary::text(Frequency::yearly, anchor, berlin()), "On March 3rd");
}

// Builds a task with just the fields the quick rule tests vary. The time flag matters as much as
// the date, because a past start is treated differently with and without a time.
ZelCore::TaskDo taskStarting(std::optional<Platform::Date> start, bool includesTime, std::string project = "inbox") {
  ZelCore::TaskDo task;
  task.id = "T";
  task.projectID = std::move(project);
  task.startDate = start;
  task.startDateIncludesTime = includesTime;
  return task;
}

// The rule is anchored on the task's start, with now as the fallback. A start without a time that
// lies in the past also gives way to now, unless the task is in the completed project.
TEST(RecurrenceRules, QuickRuleAnchorsOnTheEffectiveStart) {
  const Platform::Date now = berlinTime(2025, 3, 12, 10);  // a Wednesday
  struct Row {
    std::string name;
    ZelCore::TaskDo task;
    Frequency frequency;
    Recurrence expected;
  };
  // With now on Wednesday the 12th, the start on the 3rd yields day 12 when it has no time and day
  // 3 when it has one. The completed task keeps Monday the 3rd, so its weekly rule says Monday and
  // not Wednesday.
  const Row rows[] = {
      {"no start: now", taskStarting(std::nullopt, false), Frequency::weekly,
       Recurrence(Frequency::weekly, 1, {Weekday::wednesday})},
      {"a date-only start in the past rolls to now", taskStarting(berlinTime(2025, 3, 3), false), Frequency::monthly,
       Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{12}})},
      {"a timed start in the past stays", taskStarting(berlinTime(2025, 3, 3, 9), true), Frequency::monthly,
       Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{3}})},
      {"a future start", taskStarting(berlinTime(2025, 6, 20), false), Frequency::yearly,
       Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{6, 20})},
      {"a completed task keeps its old start", taskStarting(berlinTime(2025, 3, 3), false, "completed"),
       Frequency::weekly, Recurrence(Frequency::weekly, 1, {Weekday::monday})},
      {"daily", taskStarting(std::nullopt, false), Frequency::daily, Recurrence(Frequency::daily, 1)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Vorna::quickRule(row.frequency, row.task, now, berlin()), row.expected);
  }
}

// Without an anchor the preset uses now, so Monthly gives day 20. A given anchor is used as it is
// even though it lies before now: Yearly gives 12 March, not the 20th.
TEST(RecurrenceRules, PresetsByLabelInAnyCase) {
  const Platform::Date now = berlinTime(2025, 3, 20, 10);
  const Platform::Date wednesday = berlinTime(2025, 3, 12);
  struct Row {
    std::string label;
    std::optional<Platform::Date> anchor;
    std::optional<Recurrence> expected;
  };
  // Case is ignored but the label must otherwise match. The custom entry, an empty label and free
  // wording such as "Every week" all give nullopt.
  const Row rows[] = {
      {"Weekly", wednesday, Recurrence(Frequency::weekly, 1, {Weekday::wednesday})},
      {"weekly", wednesday, Recurrence(Frequency::weekly, 1, {Weekday::wednesday})},
      {"DAILY", std::nullopt, Recurrence(Frequency::daily, 1)},
      {"Monthly", std::nullopt, Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{20}})},
      {"Yearly", wednesday, Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{3, 12})},
      {"Custom...", wednesday, std::nullopt},
      {"custom...", std::nullopt, std::nullopt},
      {"", wednesday, std::nullopt},
      {"Every week", wednesday, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Vorna::recurrencePreset(row.label, row.anchor, now, berlin()), row.expected);
  }
}

}  // namespace
