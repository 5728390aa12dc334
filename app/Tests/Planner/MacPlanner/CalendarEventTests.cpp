/*
 * Checks how calendar records are built, compared and stored. A store event with fixed fields goes
 * through fromEvent into a timed or an all-day record, and the tests compare titles, colours,
 * answers and day boundaries with worked values. All-day records also go on through the week
 * strip's row packing. The in-memory store is filled with small records placed at plain second
 * counts, then queried by interval and emptied by id. Two helpers supply the base event and the
 * small records; each test changes just the fields it is about.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayLayout.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/InMemoryCalendarEventStore.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna {
namespace {

using Platform::Date;
using Platform::UUID;
using ZelCore::Participant;
using ZelCore::ResponseStatus;

Participant person(std::string email, bool isSelf, ResponseStatus status) {
  return Participant(std::nullopt, std::nullopt, "", std::move(email), isSelf, status);
}

// Lasts 3600 seconds and carries a colour without a leading '#'. Tests overwrite fields on the
// returned copy, so changing a default here also changes the literals expected further down.
ZelCore::Event event(std::string color = "1E90FF") {
  ZelCore::Event e;
  e.id = "ev1";
  e.title = "Review";
  e.color = std::move(color);
  e.startDate = Date(1000);
  e.endDate = Date(4600);
  e.location = "Room 4";
  e.notes = "Agenda";
  return e;
}

TEST(CalendarEvent, FromEventTakesTheFieldsTheColourAndTheFirstSelfAnswer) {
  ZelCore::Event e = event();
  e.type = ZelCore::EventType::focusTime;
  // Two attendees are marked as self, with different answers. The expected tentative shows that
  // the first self entry in list order wins, while the earlier accepted is passed over because it
  // belongs to someone else.
  e.attendees = {person("a@x.org", false, ResponseStatus::accepted), person("me@x.org", true, ResponseStatus::tentative),
                 person("me2@x.org", true, ResponseStatus::declined)};
  const UUID id;
  const CalendarEvent r = CalendarEvent::fromEvent(id, e, "Work");
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.title, "Review");
  EXPECT_EQ(r.start, Date(1000));
  EXPECT_EQ(r.end, Date(4600));
  EXPECT_EQ(r.location, "Room 4");
  EXPECT_EQ(r.notes, "Agenda");
  EXPECT_FALSE(r.isTask);
  EXPECT_EQ(r.taskId, std::nullopt);
  EXPECT_EQ(r.selfStatus, ResponseStatus::tentative);
  EXPECT_TRUE(r.isFocusTime);
  EXPECT_FALSE(r.isOutOfOffice || r.isBirthday);
  EXPECT_TRUE(r.isInteractive);
  EXPECT_EQ(r.attendeeList(), e.attendees);
  EXPECT_EQ(r.calendarName, "Work");
  // With no self attendee the answer is an empty optional, which is distinct from any
  // ResponseStatus value.
  e.attendees = {person("a@x.org", false, ResponseStatus::accepted)};
  EXPECT_EQ(CalendarEvent::fromEvent(id, e, std::nullopt).selfStatus, std::nullopt);

  struct Row {
    const char* text;
    ZelCore::Color expected;
  };
  // 1E, 90 and FF as fractions of 255: 30 / 255, 144 / 255 and 1, with full opacity.
  const ZelCore::Color dodger{0x1E / 255.0, 0x90 / 255.0, 1.0, 1.0};
  // Six digits read the same with or without '#'. With eight digits the alpha comes first: 80 is
  // 128, so 128 / 255, followed by the same red, green and blue. Text that is not a colour, the
  // empty text included, falls back to system blue.
  for (const Row& row : {Row{"1E90FF", dodger}, Row{"#1E90FF", dodger},
                         Row{"801E90FF", {dodger.red, dodger.green, dodger.blue, 128 / 255.0}},
                         Row{"not hex", ZelCore::Color::systemBlue()}, Row{"", ZelCore::Color::systemBlue()}}) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(CalendarEvent::fromEvent(id, event(row.text), std::nullopt).color, row.expected);
    // Both record types must turn the same text into the same colour, or an event would change
    // colour between the day grid and the all-day strip.
    EXPECT_EQ(AllDayEvent::fromEvent(id, event(row.text), Platform::TimeZone::utc()).color, row.expected);
  }
}

TEST(CalendarEvent, EqualityComparesEveryFieldAndTheAttendeesByContent) {
  const CalendarEvent base = CalendarEvent::fromEvent(UUID(), event(), "Work");
  CalendarEvent same = base;
  // An empty list made explicitly must equal what fromEvent leaves for an event without attendees,
  // so "no attendees" compares as one state.
  same.attendees = CalendarEvent::makeAttendees({});
  EXPECT_EQ(base, same);
  CalendarEvent withList = base;
  withList.attendees = CalendarEvent::makeAttendees({person("a@x.org", false, ResponseStatus::accepted)});
  CalendarEvent otherCopy = base;
  otherCopy.attendees = CalendarEvent::makeAttendees({person("a@x.org", false, ResponseStatus::accepted)});
  EXPECT_EQ(withList, otherCopy);  // two lists, one content
  EXPECT_NE(withList, base);
  CalendarEvent answered = otherCopy;
  // Same person and address, another answer: a changed response alone must make the records
  // differ.
  answered.attendees = CalendarEvent::makeAttendees({person("a@x.org", false, ResponseStatus::declined)});
  EXPECT_NE(answered, withList);
  CalendarEvent renamed = base;
  renamed.calendarName = "Home";
  EXPECT_NE(renamed, base);
  CalendarEvent done = base;
  done.isDone = true;
  EXPECT_NE(done, base);
}

TEST(CalendarEvent, TaskUUIDReadsUUIDTextAndHashesOtherText) {
  const UUID uuid;
  EXPECT_EQ(CalendarEvent::taskUUID(uuid.uuidString()), uuid);
  const UUID hashed = CalendarEvent::taskUUID("task-42");
  EXPECT_EQ(hashed, CalendarEvent::taskUUID("task-42"));  // stable within the run
  EXPECT_NE(hashed, CalendarEvent::taskUUID("task-43"));
  // The hash fills bytes 0 to 7 and the other eight stay zero, so an id made from text carries 64
  // bits.
  for (std::size_t i = 8; i < 16; ++i) EXPECT_EQ(hashed.bytes()[i], 0) << i;
  EXPECT_NE(hashed, UUID::zero());
  // The most significant byte is written first: 0x01 becomes byte 0 and 0x08 byte 7, which gives
  // the text its readable order.
  EXPECT_EQ(CalendarEvent::uuidOfHash(0x0102030405060708ULL).uuidString(), "01020304-0506-0708-0000-000000000000");
}

TEST(AllDayEvent, GoogleDaysBecomeLocalDaysAndLocalEventsKeepTheirInstants) {
  struct Row {
    const char* zone;
    Platform::CivilDate first, after;  // the event's days: first … after − 1
  };
  // The rows pick days where a fixed offset or a fixed day length goes wrong. Auckland is well
  // ahead of UTC. Berlin's 30 March 2025 has 23 hours, so 29 and 30 March together last 47.
  // Kiritimati is 14 hours ahead and its single day ends on New Year.
  for (const Row& row : {Row{"Pacific/Auckland", {2025, 6, 11}, {2025, 6, 13}},
                         Row{"Europe/Berlin", {2025, 3, 29}, {2025, 3, 31}},
                         Row{"Pacific/Kiritimati", {2025, 12, 31}, {2026, 1, 1}}}) {
    SCOPED_TRACE(row.zone);
    const auto zone = *Platform::TimeZone::fromIdentifier(row.zone);
    ZelCore::Event e = event();
    e.isAllDay = true;
    e.type = ZelCore::EventType::birthday;
    e.source = ZelCore::CalendarSource::googleCalendar("me@x.org");
    e.startDate = EventUtils::allDayAnchor(row.first);
    // The end is the anchor of the day after the last one, so 11 … 12 June is stored with 13 June
    // as its end.
    e.endDate = EventUtils::allDayAnchor(row.after);
    const UUID id;
    const AllDayEvent r = AllDayEvent::fromEvent(id, e, zone);
    const Platform::Calendar calendar(zone, Platform::Locale("en_US"));
    // Goes through the calendar instead of adding multiples of 86400 seconds, which would miss by
    // an hour after the Berlin clock change.
    auto midnight = [&](Platform::CivilDate d) {
      Platform::DateComponents c;
      c.year = static_cast<int>(d.year);
      c.month = d.month;
      c.day = d.day;
      return *calendar.dateFrom(c);
    };
    EXPECT_EQ(r.start, midnight(row.first));
    EXPECT_EQ(r.end, midnight(row.after));
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.title, "Review");
    EXPECT_TRUE(r.isBirthday);
    EXPECT_TRUE(r.isInteractive);

    // The local store's form of the same days: from the first midnight to one second before the
    // midnight after the last day. The record keeps the start and ends at that midnight.
    e.source = ZelCore::CalendarSource::appleCalendar();
    e.startDate = midnight(row.first);
    e.endDate = midnight(row.after).addingTimeInterval(-1);
    const AllDayEvent local = AllDayEvent::fromEvent(id, e, zone);
    EXPECT_EQ(local.start, e.startDate);
    EXPECT_EQ(local.end, midnight(row.after));
  }
}

// A local multi-day all-day event covers every day up to its exclusive end in the week strip,
// whether the store ends it a second before the next midnight or on that midnight.
TEST(AllDayEvent, LocalMultiDayEventsCoverEveryDayInTheWeekStrip) {
  const auto zone = *Platform::TimeZone::fromIdentifier("Europe/Berlin");
  const Platform::Calendar calendar(zone, Platform::Locale("en_US"));
  auto midnight = [&](int day) {
    Platform::DateComponents c;
    c.year = 2026;
    c.month = 12;
    c.day = day;
    return *calendar.dateFrom(c);
  };
  struct Row {
    const char* title;
    int first, after;  // December days first … after − 1
    double endOffset;  // seconds from the midnight of `after`
  };
  // "Trip to the coast" ends one second before 25 December, so its last day is the 24th. "On
  // midnight" ends exactly at the start of the 23rd and its last day is the 22nd. Both forms have
  // to give the same kind of exclusive end.
  for (const Row& row : {Row{"Trip to the coast", 23, 25, -1}, Row{"Long weekend", 25, 28, -1},
                         Row{"On midnight", 21, 23, 0}, Row{"One day", 22, 23, -1}}) {
    SCOPED_TRACE(row.title);
    ZelCore::Event e = event();
    e.title = row.title;
    e.isAllDay = true;
    e.source = ZelCore::CalendarSource::appleCalendar();
    e.startDate = midnight(row.first);
    e.endDate = midnight(row.after).addingTimeInterval(row.endOffset);
    const AllDayEvent record = AllDayEvent::fromEvent(UUID(), e, zone);
    // The week of Monday 21 December as columns 0 … 6.
    const auto rows = AllDayLayout::packRows(std::vector{record}, midnight(21), 0, 7, calendar);
    // Asserts rather than expects, because the lines below index the first row and its first
    // segment.
    ASSERT_EQ(rows.size(), 1U);
    ASSERT_EQ(rows[0].segments.size(), 1U);
    EXPECT_EQ(rows[0].segments[0].visibleStartIndex, row.first - 21);
    // The end index is exclusive. The trip gives 2 and 4, so it fills columns 2 and 3; the long
    // weekend gives 4 and 7, where 7 is the right edge of the week.
    EXPECT_EQ(rows[0].segments[0].visibleEndIndex, row.after - 21);
  }
}

CalendarEvent timed(UUID id, double start, double end) {
  CalendarEvent r;
  r.id = id;
  r.start = Date(start);
  r.end = Date(end);
  return r;
}

TEST(InMemoryCalendarEventStore, OverlapIsStrictOrderIsKeptAndDuplicatesStay) {
  // The expected lists rely on default-constructed ids differing from one another.
  const UUID a, b, c, d;
  InMemoryCalendarEventStore store({timed(a, 100, 200), timed(b, 150, 150), timed(c, 0, 100), timed(d, 300, 400)}, {},
                                   Platform::Calendar::gregorianUTC());
  auto ids = [](const std::vector<CalendarEvent>& list) {
    std::vector<UUID> out;
    for (const auto& r : list) out.push_back(r.id);
    return out;
  };
  struct Row {
    const char* name;
    double start, end;
    std::vector<UUID> expected;
  };
  // A record is found when it shares more than zero seconds with the interval. For 140 … 160, a
  // shares 20 seconds, while b starts and ends at 150 and shares none. For 199 … 301, a and d
  // share one second each. Records that merely touch an edge stay out, so back-to-back intervals
  // do not both return them.
  for (const Row& row : std::vector<Row>{{"zero-length never found", 140, 160, {a}},
                                         {"touching the start", 200, 300, {}},
                                         {"touching the end", 0, 100, {c}},
                                         {"one second in", 199, 301, {a, d}},
                                         {"everything, stored order", -1000, 1000, {a, c, d}}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ids(store.timedEvents(Platform::DateInterval::fromTo(Date(row.start), Date(row.end)))), row.expected);
  }
  // A second record with the id of a is appended, not merged or used as a replacement, so that id
  // comes back twice.
  store.addTimed(timed(a, 500, 600));
  EXPECT_EQ(ids(store.timedEvents(Platform::DateInterval::fromTo(Date(0), Date(1000)))), (std::vector<UUID>{a, c, d, a}));
  store.removeTimed({});
  // Five, not four: b is stored even though the interval queries above do not return it.
  EXPECT_EQ(store.timed().size(), 5U);
  // One id removes both records that carry it, and an id the store does not hold is ignored. The
  // rest keep their order.
  store.removeTimed({a, UUID()});
  EXPECT_EQ(ids(store.timed()), (std::vector<UUID>{b, c, d}));

  AllDayEvent holiday{.id = a, .title = "Holiday", .start = Date(0), .end = Date(86400)};
  store.addAllDay(holiday);
  store.addAllDay(holiday);
  // The interval starts one second before the holiday ends, so both copies overlap it. Starting at
  // 86400 instead finds nothing, since the end is exclusive for all-day records too.
  EXPECT_EQ(store.allDayEvents(Platform::DateInterval::fromTo(Date(86399), Date(90000))).size(), 2U);
  EXPECT_TRUE(store.allDayEvents(Platform::DateInterval::fromTo(Date(86400), Date(90000))).empty());
  store.removeAllDay({a});
  EXPECT_TRUE(store.allDay().empty());
}

TEST(WeekViewColours, HexTextsOfTheDeviceColour) {
  EXPECT_EQ((ZelCore::Color{1, 0, 0, 1}).deviceRGBHexString(), "#FF0000");
  // Half of 255 is 127.5 and the expected 7F is 127, so the fraction is dropped rather than
  // rounded up.
  EXPECT_EQ((ZelCore::Color{1, 0, 0, 1}).halfIntensityDeviceRGBHexString(), "#7F0000");
  // 0.2, 0.6 and 1 halved and scaled by 255 give 25.5, 76.5 and 127.5, cut to 25, 76 and 127: 19,
  // 4C and 7F. The alpha of 0.5 has no effect on the text.
  EXPECT_EQ((ZelCore::Color{0.2, 0.6, 1, 0.5}).halfIntensityDeviceRGBHexString(), "#194C7F");
}

}  // namespace
}  // namespace Vorna
