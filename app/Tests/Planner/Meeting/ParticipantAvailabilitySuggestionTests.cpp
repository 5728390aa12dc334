/*
 * Tests the search for free meeting slots in two ways: against hand-written tables and against
 * literalFreeSlots, a slow search that tries each candidate against each event. Both searches take
 * the same inputs, drop candidates that start before now or collide with a blocking event, and
 * return at most five, ranked by working-location overlap, then by distance from the reference
 * time, then by start. The random test feeds both the same calendars, so a change to the rules has
 * to be made in both places. The last test fixes the text form of a suggestion's id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilitySuggestion.hpp"
#include "app/Tests/Planner/Meeting/MeetingTestSupport.hpp"

namespace Vorna {
namespace {

using MeetingTesting::at;
using MeetingTesting::berlin;
using MeetingTesting::event;
using Platform::Date;
using Platform::DateInterval;
using Reason = ParticipantAvailabilitySuggestion::Reason;
using ZelCore::Event;
using ZelCore::EventType;

// The search exactly as described, event by event and candidate by candidate (with candidates
// before now skipped): the reference the fast search must agree with.
std::vector<ParticipantAvailabilitySuggestion> literalFreeSlots(Date reference, const DateInterval& window,
                                                                const std::vector<Event>& own,
                                                                const std::vector<ParticipantAvailabilityParticipant>& people,
                                                                const std::optional<std::string>& excluded, double duration,
                                                                Date now, const Platform::Calendar& calendar) {
  // Defaults, because the tests also call findFreeSlots without passing settings; the two must
  // step by the same grid.
  const ParticipantAvailabilitySettings settings;
  // Written as a negation so that NaN is turned away together with zero and negative lengths;
  // duration <= 0 would let NaN through.
  if (!(duration > 0) || people.empty()) return {};
  const double step = settings.slotStepMinutes * 60.0;
  // Working locations say where someone is, not that they are busy, so they do not block. The
  // excluded event is matched by eventID, not by id.
  const auto blocking = [&](const std::vector<Event>& events) {
    std::vector<Event> kept;
    for (const Event& e : events) {
      if (e.type == EventType::workingLocation || (excluded && e.eventID == *excluded)) continue;
      kept.push_back(e);
    }
    return kept;
  };
  // The user's own events block just as a participant's do, but they have no entry in the working
  // lists, so the user's working locations do not affect the ranking either.
  std::vector<std::vector<Event>> blocks{blocking(own)};
  std::vector<std::vector<Event>> working;
  for (const auto& person : people) {
    blocks.push_back(blocking(person.busyEvents));
    std::vector<Event> timed;
    for (const Event& e : person.workingLocationEvents) {
      // All-day working locations are left out, otherwise each slot of that day would rank as
      // within working hours.
      if (!e.isAllDay) timed.push_back(e);
    }
    working.push_back(timed);
  }
  // Touching edges are no collision: for a slot from 10:00 to 11:00 and an event from 11:00, the
  // later start and the earlier end are both 11:00, and the comparison is strict. A timed event of
  // no length, or one that ends before it starts, can't satisfy it. The all-day branch takes the
  // slot's last second instead, so a slot ending at midnight stays clear of the next day's event.
  const auto collides = [](const Event& e, Date start, Date end) {
    if (e.isAllDay) return e.startDate <= end.addingTimeInterval(-1) && e.endDate > start;
    return std::max(start, e.startDate) < std::min(end, e.endDate);
  };
  // Starts at today's midnight rather than at now, so that the grid does not shift with the time
  // of day; candidates before now are skipped in the loop.
  const Date searchStart = std::max(window.start, calendar.startOfDay(now));
  if (!(searchStart < window.end())) return {};
  const Date dayStart = calendar.startOfDay(searchStart);
  const double offset = std::max(0.0, searchStart.timeIntervalSince(dayStart));
  struct Scored {
    ParticipantAvailabilitySuggestion suggestion;
    int working;
    double distance;
  };
  std::vector<Scored> scored;
  // The grid is counted in elapsed seconds from the start of the day. In the random test now is
  // 13:07, so the quarter hours from 00:00 to 13:00 are passed over and 13:15 is the first one
  // tried.
  for (Date c = dayStart.addingTimeInterval(std::floor(offset / step) * step);; c = c.addingTimeInterval(step)) {
    const Date end = c.addingTimeInterval(duration);
    // Later candidates end later still, so the loop can stop here. A slot ending exactly on the
    // window's end is kept.
    if (end > window.end()) break;
    if (c < now) continue;
    bool busy = false;
    for (const auto& list : blocks) {
      for (const Event& e : list) busy = busy || collides(e, c, end);
    }
    if (busy) continue;
    // An overlap with one participant's working location is enough, even a partial one. It changes
    // only the reason and the rank; slots without it stay in the list.
    bool within = false;
    for (const auto& list : working) {
      for (const Event& e : list) within = within || collides(e, c, end);
    }
    scored.push_back({{c, end, within ? Reason::withinWorkingHours : Reason::worksForEveryone},
                      within ? 1 : 0,
                      std::fabs(c.timeIntervalSince(reference))});
  }
  // No two candidates share a start, so the last key settles every tie and the result does not
  // depend on std::sort being unstable.
  std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    if (a.working != b.working) return a.working > b.working;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.suggestion.startDate < b.suggestion.startDate;
  });
  std::vector<ParticipantAvailabilitySuggestion> result;
  // The cut comes after the sort; stopping the search at five hits would return the earliest slots
  // instead of the best.
  for (std::size_t i = 0; i < scored.size() && i < 5; ++i) result.push_back(scored[i].suggestion);
  return result;
}

// Lets the tables list starts alone; the ends are checked separately from the duration.
std::vector<Date> starts(const std::vector<ParticipantAvailabilitySuggestion>& suggestions) {
  std::vector<Date> result;
  for (const auto& s : suggestions) result.push_back(s.startDate);
  return result;
}

ParticipantAvailabilityParticipant person(std::vector<Event> busy, std::vector<Event> working = {}) {
  return {.email = "ann@example.com", .busyEvents = std::move(busy), .workingLocationEvents = std::move(working)};
}

TEST(ParticipantAvailabilitySuggestion, FindsTheNearestFreeSlots) {
  // A two-day window (so the tables stay small), the meeting asked for at 10:00 on the 11th.
  const DateInterval window = DateInterval::fromTo(at(2026, 3, 10), at(2026, 3, 12));
  // now equals the window's start, so in rows using it no candidate is dropped for being in the
  // past.
  const Date morning = at(2026, 3, 10, 0, 0);
  const Date reference = at(2026, 3, 11, 10);
  struct Row {
    const char* name;
    std::vector<Event> own;
    std::vector<ParticipantAvailabilityParticipant> people;
    std::optional<std::string> excluded;
    double duration;
    Date now;
    std::vector<Date> expected;
  };
  // With 09:00 to 10:00 and 11:00 to 12:00 taken, an hour fits at 10:00; next come 08:00 and
  // 12:00, both two hours away, the earlier first. In the working-location row, the office hour on
  // the 10th outranks free slots much nearer the reference, and its latest overlapping start,
  // 14:45, leads because it is closest to the 11th.
  const std::vector<Row> rows{
      {"nobody busy: the nearest, the earlier first at equal distance", {}, {person({})}, std::nullopt, 3600, morning,
       {at(2026, 3, 11, 10), at(2026, 3, 11, 9, 45), at(2026, 3, 11, 10, 15), at(2026, 3, 11, 9, 30),
        at(2026, 3, 11, 10, 30)}},
      {"touching edges do not collide, overlaps do",
       {event("own", at(2026, 3, 11, 9), at(2026, 3, 11, 10))},
       {person({event("b", at(2026, 3, 11, 11), at(2026, 3, 11, 12))})}, std::nullopt, 3600, morning,
       {at(2026, 3, 11, 10), at(2026, 3, 11, 8), at(2026, 3, 11, 12), at(2026, 3, 11, 7, 45), at(2026, 3, 11, 12, 15)}},
      {"a timed event of no length blocks nothing", {},
       {person({event("z", at(2026, 3, 11, 10, 30), at(2026, 3, 11, 10, 30))})}, std::nullopt, 3600, morning,
       {at(2026, 3, 11, 10), at(2026, 3, 11, 9, 45), at(2026, 3, 11, 10, 15), at(2026, 3, 11, 9, 30),
        at(2026, 3, 11, 10, 30)}},
      {"an all-day event blocks its whole day", {},
       {person({event("d", at(2026, 3, 11), at(2026, 3, 12), true)})}, std::nullopt, 3600, morning,
       {at(2026, 3, 10, 23), at(2026, 3, 10, 22, 45), at(2026, 3, 10, 22, 30), at(2026, 3, 10, 22, 15),
        at(2026, 3, 10, 22)}},
      {"an all-day event over several days blocks all of them", {event("d", at(2026, 3, 9), at(2026, 3, 12), true)},
       {person({})}, std::nullopt, 3600, morning, {}},
      {"the excluded event does not block its own slot",
       {event("self", at(2026, 3, 11, 10), at(2026, 3, 11, 11))}, {person({})}, "self", 3600, morning,
       {at(2026, 3, 11, 10), at(2026, 3, 11, 9, 45), at(2026, 3, 11, 10, 15), at(2026, 3, 11, 9, 30),
        at(2026, 3, 11, 10, 30)}},
      {"working locations: the user's never block, a participant's timed one ranks first",
       {event("wl", at(2026, 3, 11, 0), at(2026, 3, 12), false, EventType::workingLocation)},
       {person({}, {event("office", at(2026, 3, 10, 14), at(2026, 3, 10, 15), false, EventType::workingLocation),
                    event("home", at(2026, 3, 11), at(2026, 3, 12), true, EventType::workingLocation)})},
       std::nullopt, 3600, morning,
       {at(2026, 3, 10, 14, 45), at(2026, 3, 10, 14, 30), at(2026, 3, 10, 14, 15), at(2026, 3, 10, 14),
        at(2026, 3, 10, 13, 45)}},
      {"none before now, now itself on the grid may start", {}, {person({})}, std::nullopt, 3600,
       at(2026, 3, 11, 15, 30),
       {at(2026, 3, 11, 15, 30), at(2026, 3, 11, 15, 45), at(2026, 3, 11, 16), at(2026, 3, 11, 16, 15),
        at(2026, 3, 11, 16, 30)}},
      {"a slot ending on the window's end is still tried", {}, {person({})}, std::nullopt, 3600,
       at(2026, 3, 11, 22, 50), {at(2026, 3, 11, 23)}},
      {"no participants", {}, {}, std::nullopt, 3600, morning, {}},
      {"no length", {}, {person({})}, std::nullopt, 0, morning, {}},
      {"a negative length", {}, {person({})}, std::nullopt, -60, morning, {}},
      {"a length that is not a number", {}, {person({})}, std::nullopt, std::nan(""), morning, {}},
      {"a window wholly before today", {}, {person({})}, std::nullopt, 3600, at(2026, 3, 20, 9), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto found = ParticipantAvailabilitySuggestion::findFreeSlots(reference, window, row.own, row.people,
                                                                        row.excluded, row.duration, row.now, berlin());
    EXPECT_EQ(starts(found), row.expected);
    for (const auto& s : found) EXPECT_EQ(s.endDate, s.startDate.addingTimeInterval(row.duration));
  }
  // Picks the working-location row by position, so a row added or removed above it in the table
  // changes what is tested here.
  const auto ranked = ParticipantAvailabilitySuggestion::findFreeSlots(reference, window, rows[6].own, rows[6].people,
                                                                       std::nullopt, 3600, morning, berlin());
  EXPECT_EQ(ranked.front().reason, Reason::withinWorkingHours);
  EXPECT_EQ(ranked.back().reason, Reason::withinWorkingHours);  // 13:45 overlaps the office hour by 45 minutes
  // Starts from 13:15 to 14:45 overlap the office hour, seven in all, which is enough to fill the
  // five places.
  EXPECT_EQ(ranked.size(), 5u);
}

TEST(ParticipantAvailabilitySuggestion, TheGridRunsOnInEqualStepsAcrossAClockChange) {
  // From Saturday 28 March: after 02:00 on Sunday the wall clock is an hour ahead, and the grid,
  // counted in seconds, keeps its quarter hours.
  const DateInterval window = DateInterval::fromTo(at(2026, 3, 28), at(2026, 3, 30));
  // Together these leave only Sunday from 00:00 to 04:00 free, which is three hours of real time
  // because 02:00 to 03:00 does not exist. The 03:30 slot ends on the edge of the second event and
  // still fits.
  std::vector<Event> busy{event("sat", at(2026, 3, 28), at(2026, 3, 29), true),
                          event("sun", at(2026, 3, 29, 4), at(2026, 3, 30), false)};
  const auto found = ParticipantAvailabilitySuggestion::findFreeSlots(at(2026, 3, 29, 3), window, {}, {person(busy)},
                                                                      std::nullopt, 1800, at(2026, 3, 28), berlin());
  // 01:45 is a quarter of an hour before 03:00 that day.
  EXPECT_EQ(starts(found), (std::vector<Date>{at(2026, 3, 29, 3), at(2026, 3, 29, 1, 45), at(2026, 3, 29, 3, 15),
                                              at(2026, 3, 29, 1, 30), at(2026, 3, 29, 3, 30)}));
}

TEST(ParticipantAvailabilitySuggestion, AgreesWithTheLiteralSearchOnRandomCalendars) {
  // A fixed seed, so that a failing round comes up again when the same build is rerun.
  std::mt19937 random(5502);
  const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Around the change to summer time, so some days are 23 hours long.
  const Date now = at(2026, 3, 23, 13, 7);
  const DateInterval window = ParticipantAvailabilityFetchWindow::horizon(now, berlin());
  const Date base = at(2026, 3, 22);
  const auto randomEvent = [&](int n) {
    // Starts spread over 16 days from the day before the window, so some events lie outside it or
    // across its edges. About one in four is moved off the quarter-hour grid by up to 899 s.
    const Date start = base.addingTimeInterval(uniform(0, 16 * 96) * 900.0 + (uniform(0, 3) == 0 ? uniform(1, 899) : 0));
    // Four of the twenty values give a special event: no length, all-day, working location, or an
    // end before the start. The rest are ordinary events of 15 minutes to 4 hours.
    const int kind = uniform(0, 19);
    const double length = kind == 0 ? 0 : uniform(1, 16) * 900.0;
    Event e = event("e" + std::to_string(n), start, start.addingTimeInterval(length), kind == 1,
                    kind == 2 ? EventType::workingLocation : EventType::defaultEvent);
    if (kind == 1) e.endDate = start.addingTimeInterval(uniform(1, 3) * 86400.0);
    if (kind == 3) e.endDate = start.addingTimeInterval(-900);  // ends before it starts
    return e;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Numbering runs on through all lists of a round, so ids are unique and an excluded id matches
    // one event.
    int n = 0;
    std::vector<Event> own;
    // Counts down so that the random length is drawn once; in the loop's condition it would be
    // drawn anew on each pass.
    for (int i = uniform(0, 30); i > 0; --i) own.push_back(randomEvent(n++));
    std::vector<ParticipantAvailabilityParticipant> people;
    for (int p = uniform(1, 3); p > 0; --p) {
      ParticipantAvailabilityParticipant participant;
      for (int i = uniform(0, 60); i > 0; --i) participant.busyEvents.push_back(randomEvent(n++));
      for (int i = uniform(0, 6); i > 0; --i) {
        Event e = randomEvent(n++);
        // Sets the type whatever randomEvent chose, but an all-day event stays all-day, so both
        // searches also meet working locations that must not count.
        e.type = EventType::workingLocation;
        participant.workingLocationEvents.push_back(e);
      }
      people.push_back(participant);
    }
    // About half the rounds exclude an event. The check on n keeps the range valid when no events
    // were made, as uniform(0, -1) is undefined.
    const std::optional<std::string> excluded =
        uniform(0, 1) && n > 0 ? std::optional("e" + std::to_string(uniform(0, n - 1))) : std::nullopt;
    // The extra minute in about a fifth of the rounds makes slots end off the grid, where rounding
    // an event's edge to a grid step would show.
    const double duration = uniform(1, 12) * 900.0 + (uniform(0, 4) == 0 ? 60 : 0);
    // On a grid time, slots before and after the reference tie on distance and the earlier start
    // decides. Moved by 420 s, the nearest two are 420 s and 480 s away and do not tie.
    const Date reference = base.addingTimeInterval(uniform(0, 16 * 96) * 900.0 + uniform(0, 1) * 420);
    // Vectors compare in order, so the ranking has to match as well as the set of slots.
    EXPECT_EQ(ParticipantAvailabilitySuggestion::findFreeSlots(reference, window, own, people, excluded, duration, now,
                                                               berlin()),
              literalFreeSlots(reference, window, own, people, excluded, duration, now, berlin()));
  }
}

TEST(ParticipantAvailabilitySuggestion, ItsIdIsBothTimesInTheShortestExactForm) {
  const auto id = [](double start, double end) {
    return ParticipantAvailabilitySuggestion{Date::fromTimeIntervalSince1970(start), Date::fromTimeIntervalSince1970(end),
                                             Reason::worksForEveryone}
        .id();
  };
  // Whole seconds keep one decimal, so the text always shows a fraction, and no digits are added
  // beyond what the value needs.
  EXPECT_EQ(id(1710061200, 1710064800), "1710061200.0-1710064800.0");
  EXPECT_EQ(id(1710061200.5, 1710064800.25), "1710061200.5-1710064800.25");
  // The first hyphen is the separator and the second the sign of -30, so splitting an id at each
  // hyphen would not give back the two times.
  EXPECT_EQ(id(0, -30), "0.0--30.0");
}

}  // namespace
}  // namespace Vorna
