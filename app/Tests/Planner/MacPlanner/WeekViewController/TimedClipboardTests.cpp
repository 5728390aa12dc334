/*
 * Checks the clipboard text for copied timed events and tasks, and the copies a paste makes from
 * it. The payload holds ids, not items, so a paste looks them up among the stored events and tasks
 * and leaves out those it doesn't find. It goes in two steps: dayOffset gives the whole days from
 * the earliest copied item to the target day, then eventCopies and taskCopies shift by that
 * number. Both steps take the same calendar, so that local times survive a clock change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/WeekViewController/TimedClipboardPayload.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/TimedPaste.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna {
namespace timedclipboard_test {

using Platform::Date;
using Payload = TimedClipboardPayload;
using Strings = std::vector<std::string>;

TEST(TimedClipboardPayload, ReadsBothFormsAndNothingElse) {
  struct Case {
    std::string text;
    Payload expected;
  };
  // Text that is in neither form reads as the empty payload, not as an error. In the object form a
  // bad member empties just itself: a number among the events still leaves t1 in the tasks.
  const Case cases[] = {
      {R"(["e1","e2"])", {{"e1", "e2"}, {}}},
      {R"({"events":[],"tasks":["t1"]})", {{}, {"t1"}}},
      {R"({"tasks":["t1"],"events":["e1"],"other":[1,{"x":[2]}]})", {{"e1"}, {"t1"}}},
      {R"({"events":"e1","tasks":["t1"]})", {{}, {"t1"}}},            // a member of another kind is empty
      {R"({"events":["e1",2],"tasks":["t1"]})", {{}, {"t1"}}},         // mixed member
      {R"({"events":[["e1"]],"tasks":{"a":["t"]}})", {{}, {}}},        // nested
      {R"({"events":["a"],"events":["b"]})", {{"b"}, {}}},             // the last of a repeated member
      {R"(["e1",2])", {}},                                               // mixed array
      {R"(["e1",["e2"]])", {}},
      {R"([])", {}},
      {R"("e1")", {}},
      {R"(42)", {}},
      {R"(["e1"] trailing)", {}},
      {"[\"\xff\xfe\"]", {}},  // invalid UTF-8
      {"", {}},
      {std::string(100000, '['), {}},  // deep nesting, unterminated
      {std::string(5000, '[') + std::string(5000, ']'), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Payload::read(c.text), c.expected) << c.text.substr(0, 60);
}

TEST(TimedClipboardPayload, WritesTheArrayWithoutTasksTheObjectWithThemAndNothingWhenEmpty) {
  EXPECT_EQ(Payload{}.write(), std::nullopt);
  const Payload events{{"e1"}, {}};
  EXPECT_EQ(events.write(), R"(["e1"])");
  const Payload both{{}, {"t1"}};
  const auto text = both.write();
  ASSERT_TRUE(text);
  EXPECT_EQ(Platform::Json::parse(*text), Platform::Json::parse(R"({"events":[],"tasks":["t1"]})"));
  // Ids with a quote, a letter beyond ASCII or a line break must come back unchanged. The payloads
  // here can't be empty, since write would then give no text to dereference.
  for (const Payload& p : {events, both, Payload{{"a", "b\"c", "ü"}, {"t\n"}}}) EXPECT_EQ(Payload::read(*p.write()), p);
  // The byte 0xFF can't occur in UTF-8, so this id has no valid JSON text and write gives nothing.
  EXPECT_EQ((Payload{{"\xff"}, {}}).write(), std::nullopt);
}

// Berlin leaves summer time on Sunday 26 October 2025.
const Platform::TimeZone berlin = Platform::TimeZone::fromIdentifier("Europe/Berlin").value();
const Platform::Calendar berlinCalendar(berlin, Platform::Locale::enUSPOSIX());

// The hour is Berlin wall time: at(22, 14) is 12:00 UTC, but at(26, 14), after the change, is
// 13:00 UTC.
Date at(int day, int hour) { return *berlinCalendar.dateFrom({.year = 2025, .month = 10, .day = day, .hour = hour}); }

ZelCore::Event event(std::string id, Date start, Date end) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.eventID = "provider-" + e.id;
  e.startDate = start;
  e.endDate = end;
  e.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY"};
  e.recurringEventId = "series";
  e.originalStartTime = start;
  return e;
}

TEST(TimedPaste, MovesCopiesByWholeDaysKeepingWallClockTimesAcrossTheClockChange) {
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("wed", at(22, 14), at(22, 15)));  // stored before Monday: the copies follow this order
  events.append(event("mon", at(20, 9), at(20, 10)));
  events.append(event("other", at(21, 9), at(21, 10)));
  const Payload payload{{"mon", "wed", "gone"}, {}};
  // Monday the 20th is the earliest item found, and 24 - 20 = 4. The id "gone" matches nothing and
  // is skipped.
  const int offset = TimedPaste::dayOffset(payload, events, {}, at(24, 18), berlinCalendar, berlin);
  EXPECT_EQ(offset, 4);

  int n = 0;
  // The caller supplies the new ids. The prefix leaves room for one more digit, so n has to stay
  // below 10 to form a UUID.
  const auto copies = TimedPaste::eventCopies(payload, events, offset, berlinCalendar, [&] {
    return Platform::UUID::fromString("00000000-0000-0000-0000-00000000000" + std::to_string(++n)).value();
  });
  ASSERT_EQ(copies.size(), 2u);
  // Wednesday the 22nd plus 4 days. Adding 4 * 24 hours instead would give 13:00, because this
  // Sunday has 25 hours.
  EXPECT_EQ(copies[0].startDate, at(26, 14));  // Sunday 14:00 winter time
  EXPECT_EQ(copies[0].endDate, at(26, 15));
  EXPECT_EQ(copies[1].startDate, at(24, 9));
  EXPECT_EQ(copies[1].endDate, at(24, 10));
  for (const auto& copy : copies) {
    EXPECT_NE(copy.id, "wed");
    EXPECT_NE(copy.id, "mon");
    EXPECT_NE(copy.eventID.rfind("provider-", 0), 0u) << "a copy never shares the original's identity";
    EXPECT_FALSE(copy.recurrence || copy.recurringEventId || copy.originalStartTime);
  }
  EXPECT_NE(copies[0].id, copies[1].id);
}

TEST(TimedPaste, TaskCopiesAreNewOpenTasksAndATaskCanBeTheAnchor) {
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("thu", at(23, 9), at(23, 10)));
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
  ZelCore::TaskDo dated;
  dated.id = "tue";
  dated.title = "Write";
  dated.startDate = at(21, 8);
  dated.endDate = at(21, 9);
  dated.done = true;
  dated.completionDate = at(21, 9);
  dated.priority.reset();
  dated.reminderIsAlarm = true;
  tasks.append(dated);
  ZelCore::TaskDo undated;
  undated.id = "free";
  tasks.append(undated);

  const Payload payload{{"thu"}, {"tue", "free"}};
  // The task on the 21st comes before the event on the 23rd, so it sets the offset: 28 - 21 = 7,
  // where the event alone would give 5.
  const int offset = TimedPaste::dayOffset(payload, events, tasks, at(28, 12), berlinCalendar, berlin);
  EXPECT_EQ(offset, 7);  // from Tuesday
  // With no dated item there is no anchor, and the offset falls back to 0.
  EXPECT_EQ(TimedPaste::dayOffset({{}, {"free"}}, events, tasks, at(28, 12), berlinCalendar, berlin), 0);

  const auto copies = TimedPaste::taskCopies(payload, tasks, offset, berlinCalendar, Date(5), [] { return Platform::UUID(); });
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].startDate, at(28, 8));
  EXPECT_EQ(copies[0].endDate, at(28, 9));
  EXPECT_EQ(copies[0].title, "Write");
  EXPECT_FALSE(copies[0].done || copies[0].completionDate || copies[0].reminderIsAlarm);
  // The original's priority was reset, so this 1 is a default and not a copied value.
  EXPECT_EQ(copies[0].priority, 1);
  EXPECT_EQ(copies[0].creationDate, Date(5));
  EXPECT_NE(copies[0].id, "tue");
  // An undated task is still copied, but it has no dates to shift and stays undated.
  EXPECT_FALSE(copies[1].startDate || copies[1].endDate);
}

}  // namespace timedclipboard_test
}  // namespace Vorna
