/*
 * Checks the small value types of the data layer on their own, without a fixture or shared state,
 * so the tests do not depend on their order. The JSON types are taken both ways, from value to
 * JSON and back, and malformed input has to end in Platform::JsonError. The other tests pin down
 * equality, hashing, exact raw texts and the edges of simple arithmetic, such as a total of zero.
 * Where a test walks a table of JSON rows, SCOPED_TRACE names the row in a failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "app/Sources/Data/Models/GoogleCalendarColors.hpp"
#include "app/Sources/Data/Models/GoogleCalendarSyncStatus.hpp"
#include "app/Sources/Data/Models/Panel.hpp"
#include "app/Sources/Data/Models/PlannerLayout.hpp"
#include "app/Sources/Data/Models/TaskDropTarget.hpp"
#include "app/Sources/Data/Models/TimeBlocking.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "platform/Base/Json.hpp"

using Platform::Json;
using Platform::parseJson;
using Vorna::EventNotificationType;
using Kind = EventNotificationType::Kind;

TEST(EventNotificationType, writesOneMemberPerCaseAndReadsItBack) {
  const struct {
    EventNotificationType type;
    const char* json;
    // A custom value is given in seconds and labelled in minutes with six decimals: 1200 / 60
    // gives 20.000000 and 90 / 60 gives 1.500000.
    double seconds;
    const char* label;
  } cases[] = {
      {Kind::startOfEvent, R"({"startOfEvent":{}})", 0, "At start of event"},
      {Kind::fiveMinutesBefore, R"({"fiveMinutesBefore":{}})", 300, "5 minutes before"},
      {Kind::tenMinutesBefore, R"({"tenMinutesBefore":{}})", 600, "10 minutes before"},
      {Kind::fifteenMinutesBefore, R"({"fifteenMinutesBefore":{}})", 900, "15 minutes before"},
      {EventNotificationType::custom(1200), R"({"custom":{"_0":1200.0}})", 1200, "Custom (20.000000 minutes before)"},
      {EventNotificationType::custom(90), R"({"custom":{"_0":90.0}})", 90, "Custom (1.500000 minutes before)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Parsed values are compared instead of texts, so the spacing of the written JSON does not
    // matter.
    EXPECT_EQ(c.type.toJson(), parseJson(c.json));
    EXPECT_EQ(EventNotificationType::decode(parseJson(c.json)), c.type);
    EXPECT_EQ(c.type.secondsBeforeStart(), c.seconds);
    EXPECT_EQ(c.type.label(), c.label);
  }
  // Other members are disregarded.
  EXPECT_EQ(EventNotificationType::decode(parseJson(R"({"tenMinutesBefore":{},"note":1})")), Kind::tenMinutesBefore);
}

TEST(EventNotificationType, readingNeedsExactlyOneCase) {
  const struct {
    const char* json;
    // Separates two kinds of failure: true when the object does not hold exactly one known case
    // (two, none, or just an unknown name), false when the payload or the outer value has the
    // wrong type.
    bool countError;
  } cases[] = {
      {R"({"tenMinutesBefore":{},"custom":{"_0":1}})", true},
      {R"({})", true},
      {R"({"other":{}})", true},
      {R"({"fiveMinutesBefore":5})", false},
      {R"({"custom":{}})", false},
      {R"({"custom":{"_0":"60"}})", false},
      {R"([])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      EventNotificationType::decode(parseJson(c.json));
      // Records the failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << "read";
    } catch (const Platform::JsonError& error) {
      // Comparing two booleans tests both directions: a payload error must not carry the message
      // about the number of keys.
      EXPECT_EQ(error.detail() == "Invalid number of keys found, expected one.", c.countError) << error.what();
    }
  }
}

TEST(EventNotificationType, equalityAndHashFollowTheSeconds) {
  // Both stand for 600 seconds, yet they differ: the case counts as well as the seconds.
  EXPECT_NE(EventNotificationType::custom(600), EventNotificationType(Kind::tenMinutesBefore));
  EXPECT_EQ(EventNotificationType::custom(0.0), EventNotificationType::custom(-0.0));
  const auto hash = std::hash<EventNotificationType>{};
  // The two zeros compare equal but differ in their sign bit, so a hash of the raw bits would
  // break the rule that equal values hash alike.
  EXPECT_EQ(hash(EventNotificationType::custom(0.0)), hash(EventNotificationType::custom(-0.0)));
  const auto nan = EventNotificationType::custom(std::numeric_limits<double>::quiet_NaN());
  // NaN follows the floating-point rule and is unequal even to itself.
  EXPECT_NE(nan, nan);
}

TEST(GoogleCalendarSyncStatus, progressWeighsAccountsByTheirCalendars) {
  using Vorna::AccountSyncProgress;
  // One of 1 + 3 calendars is done, so 1 / 4 = 0.25. A plain average of the two accounts would
  // give (1 + 0) / 2 = 0.5.
  const Vorna::GoogleCalendarSyncStatus status{{{"a", 1, 1}, {"b", 0, 3}}, true, false};
  EXPECT_DOUBLE_EQ(status.progress(), 0.25);
  // No calendars at all means a total of zero; the result has to be 0 and not the NaN of 0 / 0,
  // while each such account already counts as complete.
  const Vorna::GoogleCalendarSyncStatus empty{{{"a", 0, 0}, {"b", 0, 0}}, true, false};
  EXPECT_EQ(empty.progress(), 0.0);
  EXPECT_TRUE(empty.accounts[0].isComplete());
  EXPECT_EQ(Vorna::GoogleCalendarSyncStatus::idle().progress(), 0.0);
  const AccountSyncProgress over{"c", 5, 4};
  EXPECT_TRUE(over.isComplete());
  // More done than expected is not clamped: 5 / 4 stays 1.25.
  EXPECT_DOUBLE_EQ(over.progress(), 1.25);
}

TEST(GoogleCalendarColors, decodesTheColorsResponse) {
  const Json response = parseJson(R"({"kind":"calendar#colors","updated":"2024-01-01T00:00:00.000Z",
      "calendar":{"1":{"background":"#ac725e","foreground":"#1d1d1d"},"2":{"background":"#d06b64","foreground":"#1d1d1d"}},
      "event":{"1":{"background":"#a4bdfc","foreground":"#1d1d1d"}}})");
  const auto colors = Vorna::GoogleCalendarColors::decode(response);
  EXPECT_EQ(colors.calendar.at("2").background, "#d06b64");
  EXPECT_EQ(Vorna::GoogleCalendarColors::decode(colors.toJson()), colors);
  Json reordered = parseJson(R"({"event":{"1":{"foreground":"#1d1d1d","background":"#a4bdfc"}},
      "calendar":{"2":{"background":"#d06b64","foreground":"#1d1d1d"},"1":{"background":"#ac725e","foreground":"#1d1d1d"}},
      "updated":"2024-01-01T00:00:00.000Z","kind":"calendar#colors"})");
  EXPECT_EQ(Vorna::GoogleCalendarColors::decode(reordered), colors);
  for (const char* key : {"kind", "updated", "calendar", "event"}) {
    SCOPED_TRACE(key);
    // A fresh copy each round, so exactly one top-level key is absent at a time.
    Json missing = response;
    missing.erase(key);
    EXPECT_THROW(Vorna::GoogleCalendarColors::decode(missing), Platform::JsonError);
  }
  Json noForeground = response;
  noForeground["event"]["1"].erase("foreground");
  EXPECT_THROW(Vorna::GoogleCalendarColors::decode(noForeground), Platform::JsonError);
}

TEST(Panel, equalityAndHashTellProjectsApart) {
  using Vorna::Panel;
  const auto hash = std::hash<Panel>{};
  EXPECT_EQ(Panel::project("p"), Panel::project("p"));
  EXPECT_EQ(hash(Panel::project("p")), hash(Panel::project("p")));
  EXPECT_NE(Panel::project("p"), Panel::project("q"));
  // A project whose id happens to read like a built-in panel is still a project.
  EXPECT_NE(Panel(Panel::Kind::inbox), Panel::project("inbox"));
  // Holds hash values and not panels, so two kinds that merely collide would shrink it below
  // eight.
  std::unordered_set<std::size_t> hashes;
  for (const Panel::Kind kind : {Panel::Kind::assistant, Panel::Kind::today, Panel::Kind::planner, Panel::Kind::inbox,
                                 Panel::Kind::completed, Panel::Kind::profile, Panel::Kind::recentlyDeleted,
                                 Panel::Kind::allProjects}) {
    hashes.insert(hash(Panel(kind)));
  }
  EXPECT_EQ(hashes.size(), 8u);
}

TEST(PlannerLayout, rawTextsAreExact) {
  EXPECT_EQ(Vorna::plannerLayoutFromRawValue("Week"), Vorna::PlannerLayout::week);
  EXPECT_EQ(Vorna::plannerLayoutFromRawValue("week"), std::nullopt);
  std::vector<std::string_view> texts;
  // The order of the list is checked along with the texts.
  for (const auto layout : Vorna::allPlannerLayouts) texts.push_back(Vorna::rawValue(layout));
  EXPECT_EQ(texts, (std::vector<std::string_view>{"Day", "Week", "Month", "Year"}));
}

TEST(TaskDropTarget, comparesCasesAndPayloadsExactly) {
  using T = Vorna::TaskDropTarget;
  EXPECT_EQ(T{T::Unknown{}}, T{T::Unknown{}});
  EXPECT_NE(T{T::Task{"a"}}, T{T::Project{"a"}});
  // The dates lie one millisecond apart, so no rounding to whole seconds is allowed in the
  // comparison.
  EXPECT_NE(T{T::Planner{Platform::Date(1.0)}}, T{T::Planner{Platform::Date(1.001)}});
  EXPECT_EQ(T{T::Section{"s"}}, T{T::Section{"s"}});
}

TEST(TaskDo, isTimeBlockedNeedsBothEndsWithTimes) {
  const struct {
    bool start, startTime, end, endTime, blocked;
  } cases[] = {
      {true, true, true, true, true},  {true, false, true, true, false}, {true, true, false, false, false},
      {true, true, true, false, false}, {false, false, true, true, false},
  };
  for (const auto& c : cases) {
    ZelCore::TaskDo task;
    // A date is set just when the row asks for it, while the two time flags are always written; a
    // date without its flag, as in the second row, is not enough.
    if (c.start) task.startDate = Platform::Date(0.0);
    task.startDateIncludesTime = c.startTime;
    if (c.end) task.endDate = Platform::Date(3600.0);
    task.endDateIncludesTime = c.endTime;
    EXPECT_EQ(Vorna::isTimeBlocked(task), c.blocked) << c.start << c.startTime << c.end << c.endTime;
  }
}

TEST(Warning, streakWarningsHaveTheirFixedTitle) {
  // The streak type overrides both arguments: the title given is replaced and the description
  // dropped.
  const Vorna::Warning streak("Anything", "more", Vorna::WarningType::streak);
  EXPECT_EQ(streak.title, "You increased your streak!");
  EXPECT_FALSE(streak.description);
  const Vorna::Warning info("Saved", std::nullopt, Vorna::WarningType::success);
  EXPECT_EQ(info.title, "Saved");
  EXPECT_FALSE(info.description);
  // An absent description and an empty one are different values.
  EXPECT_NE(info, Vorna::Warning("Saved", "", Vorna::WarningType::success));
  EXPECT_EQ(Vorna::warningTypeFromRawValue("streak"), Vorna::WarningType::streak);
  EXPECT_EQ(Vorna::warningTypeFromRawValue("Error"), std::nullopt);
  EXPECT_EQ(Vorna::warningTypeFromRawValue(""), std::nullopt);
}
