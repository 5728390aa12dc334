/*
 * Checks the rules that pick the meeting to show and the moment to look again, as functions of the
 * events, the dismissed ids and a date. One table covers which events qualify at all, a second the
 * candidate and its wake, and the last test a meeting that ends before it starts. No timer runs
 * here: a later moment is simply passed in as the date.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlaySchedule.hpp"

namespace Vorna {
namespace {

using Platform::Date;
using Schedule = MeetingOverlaySchedule;
using ZelCore::ResponseStatus;

// Event times and expected wakes are offsets from this one date, which lets the tests compare them
// for equality.
const Date now(1000000);

// Gives a meeting that qualifies as it stands, so a table row needs to change just the one thing
// it is about.
ZelCore::Event meeting(std::string id, double startIn, double minutes = 30) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.source = ZelCore::CalendarSource::googleCalendar("me@x.org");
  e.url = "https://meet.example.org/abc";
  e.startDate = now.addingTimeInterval(startIn);
  e.endDate = e.startDate.addingTimeInterval(minutes * 60);
  return e;
}

// Entries made here differ in their status alone, so where a row has two of them only their order
// can decide the outcome.
ZelCore::Participant self(ResponseStatus status) { return {std::nullopt, std::nullopt, "", "me@x.org", true, status}; }

TEST(MeetingOverlaySchedule, Eligibility) {
  struct Case {
    const char* name;
    std::function<void(ZelCore::Event&)> change;
    bool eligible;
  };
  const Case cases[] = {
      {"a linked Google meeting", [](auto&) {}, true},
      {"local calendar", [](auto& e) { e.source = ZelCore::CalendarSource::appleCalendar(); }, false},
      {"all-day", [](auto& e) { e.isAllDay = true; }, false},
      {"no link", [](auto& e) { e.url.reset(); }, false},
      {"no scheme", [](auto& e) { e.url = "meet.example.org/abc"; }, false},
      {"other scheme", [](auto& e) { e.url = "zoommtg://x"; }, false},
      {"upper-case scheme", [](auto& e) { e.url = "HTTP://meet.example.org"; }, true},
      {"declined", [](auto& e) { e.attendees = {self(ResponseStatus::declined)}; }, false},
      {"no answer", [](auto& e) { e.attendees = {self(ResponseStatus::none)}; }, false},
      {"tentative", [](auto& e) { e.attendees = {self(ResponseStatus::tentative)}; }, true},
      {"needs action", [](auto& e) { e.attendees = {self(ResponseStatus::needsAction)}; }, true},
      {"first self entry counts",
       [](auto& e) { e.attendees = {self(ResponseStatus::accepted), self(ResponseStatus::declined)}; }, true},
  };
  for (const Case& c : cases) {
    ZelCore::Event e = meeting("m", 30);
    c.change(e);
    EXPECT_EQ(Schedule::isEligible(e), c.eligible) << c.name;
    const auto evaluation = Schedule::evaluate({e}, {}, now);
    // The meeting starts in 30 s and nothing is dismissed, so it is inside its window, and being
    // the candidate depends on eligibility alone.
    EXPECT_EQ(evaluation.candidate.has_value(), c.eligible) << c.name;
    if (!c.eligible) EXPECT_FALSE(evaluation.nextWakeDate) << c.name << ": never wakes";
  }
}

TEST(MeetingOverlaySchedule, CandidateAndWakeTable) {
  struct Case {
    const char* name;
    std::vector<ZelCore::Event> events;
    std::set<std::string> dismissed;
    std::optional<std::string> candidate;
    std::optional<double> wakeIn;
  };
  // A meeting shows from 60 s before its start until 600 s after it or until its end, whichever
  // comes first, limits included. Before the window the wake is its opening, before the start it
  // is the start, and afterwards one second past the last moment shown. "early" began 30 s ago:
  // 600 - 30 + 1 = 571, and the start of "late" in 30 s sets no wake of its own. The 5-minute
  // meeting began 60 s ago: 300 - 60 + 1 = 241.
  const Case cases[] = {
      {"nothing", {}, {}, std::nullopt, std::nullopt},
      {"starts in 60 s: shown, wakes at its start", {meeting("a", 60)}, {}, "a", 60},
      {"starts in 60.5 s: not yet, wakes in 0.5 s", {meeting("a", 60.5)}, {}, std::nullopt, 0.5},
      {"started 600 s ago, long: still shown, wakes 1 s later", {meeting("a", -600)}, {}, "a", 1},
      {"started 601 s ago: over", {meeting("a", -601)}, {}, std::nullopt, std::nullopt},
      {"5-minute meeting wakes at its end + 1 s", {meeting("a", -60, 5)}, {}, "a", 241},
      {"equal starts: the smaller id", {meeting("b", 10), meeting("a", 10)}, {}, "a", 10},
      {"the earlier start wins", {meeting("late", 30), meeting("early", -30)}, {}, "early", 571},
      {"dismissed only meeting", {meeting("a", 10)}, {"a"}, std::nullopt, std::nullopt},
      {"dismissed smaller id is dropped first", {meeting("a", 10), meeting("b", 10)}, {"a"}, "b", 10},
  };
  for (const Case& c : cases) {
    const auto evaluation = Schedule::evaluate(c.events, c.dismissed, now);
    EXPECT_EQ(evaluation.candidate ? std::optional(evaluation.candidate->id) : std::nullopt, c.candidate) << c.name;
    EXPECT_EQ(evaluation.nextWakeDate, c.wakeIn ? std::optional(now.addingTimeInterval(*c.wakeIn)) : std::nullopt) << c.name;
  }
}

TEST(MeetingOverlaySchedule, AMeetingEndingBeforeItsWindowOpensOnlyWakes) {
  ZelCore::Event odd = meeting("odd", 120);
  // The start is 120 s away and the end falls at `now`, while the window opens at 60 s, after that
  // end. A wake is still given for the opening, and the evaluation at that moment finds nothing to
  // show.
  odd.endDate = odd.startDate.addingTimeInterval(-120);
  const auto evaluation = Schedule::evaluate({odd}, {}, now);
  EXPECT_FALSE(evaluation.candidate);
  EXPECT_EQ(evaluation.nextWakeDate, now.addingTimeInterval(60));
  const auto atOpening = Schedule::evaluate({odd}, {}, now.addingTimeInterval(60));
  EXPECT_FALSE(atOpening.candidate);
}

}  // namespace
}  // namespace Vorna
