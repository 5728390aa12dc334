/*
 * Drives the calendar request queue on a test clock and checks which calls start, when they start,
 * and what happens to those refused or failed. A Submission becomes a request whose operation and
 * rejection callback both write to a shared Journal. The fixture then moves the clock, and the
 * tests compare the Journal, the queue's status and the recorded log with exact expected values.
 * Nothing waits in real time, so a call's end and the opening of the budget window are reached
 * only by advancing the clock. Tests with several rows start each row far enough on, or with
 * another queue, so that units spent earlier do not count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestQueue.hpp"
#include "platform/Base/Format.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna {
namespace {

using namespace std::chrono_literals;
using Priority = GoogleCalendarRequestPriority;

struct Journal {
  std::vector<std::string> lines;
  std::vector<std::string> starts;  // "name@seconds since origin"
  // Clock reading taken as second 0 for `starts`. Rows that share one clock reset it, so a call
  // started at clock 75 with origin 70 is noted as "@5".
  double origin = 0;
};

// The cast drops any fraction finer than a clock tick. The tests use whole and half seconds, which
// a double holds exactly, so the "@1" texts can be compared as they are.
Platform::Duration secondsOf(double seconds) {
  return std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(seconds));
}

double elapsed(const Platform::TestClock& clock) {
  return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

// A call that notes its start and end and takes `lasts` seconds on the test clock.
Platform::Async<void> call(std::shared_ptr<Journal> journal, std::shared_ptr<Platform::TestClock> clock, std::string name,
                           double lasts, bool fails) {
  // The shared pointers and the name are taken by value because the coroutine frame keeps its own
  // copies. A reference could dangle once the call is suspended in its sleep.
  journal->lines.push_back("start " + name);
  journal->starts.push_back(fmt::format("{}@{}", name, elapsed(*clock) - journal->origin));
  // With `lasts` 0 the sleep is skipped, so start and end are noted at the same clock reading.
  if (lasts > 0) co_await clock->sleep(secondsOf(lasts));
  journal->lines.push_back("end " + name);
  // Thrown after the "end" line is written, so a failing call still leaves both its lines in the
  // journal.
  if (fails) throw std::runtime_error("refused");
}

// Whether an entry is the queue's error line written from `function`: "<function>:<line> -
// <private>", the message itself kept out of the log.
bool isErrorFrom(const Platform::LogEntry& entry, std::string_view function) {
  constexpr std::string_view tail = " - <private>";
  const std::string& text = entry.message;
  if (entry.level != Platform::LogLevel::error || !text.ends_with(tail)) return false;
  const std::string head = text.substr(0, text.size() - tail.size());
  // The last colon is the one before the line number, whatever colons a qualified function name
  // holds. For "enqueue:42 - <private>" the head is "enqueue:42", the colon is at 7 and "42" is
  // the number.
  const auto colon = head.rfind(':');
  // An empty number has to be refused here, since the digit search below finds no wrong character
  // in an empty string and would accept it.
  if (colon == std::string::npos || colon + 1 == head.size()) return false;
  return head.substr(colon + 1).find_first_not_of("0123456789") == std::string::npos &&
         head.substr(0, colon).find(function) != std::string::npos;
}

// The queue on the fixture's loop, with `date` moving with its TestClock.
class GoogleCalendarRequestQueueTest : public Platform::FeatureTest {
 protected:
  GoogleCalendarRequestQueueTest() {
    auto values = Platform::DependencyValues::processDefault();
    // The date is the pinned one plus the clock's elapsed seconds, so both advance together unless
    // a test installs another generator.
    values.set<Platform::DateKey>(Platform::DateGenerator(
        [clock = clock] { return pinnedDate.addingTimeInterval(elapsed(*clock)); }));
    Platform::DependencyValues::setProcessDefault(values);
  }

  struct Submission {
    double at = 0;  // seconds on the test clock when it is enqueued
    std::string name;
    Priority priority = Priority::normal;
    int units = 1;
    double lasts = 1;  // seconds the call takes
    bool fails = false;
    std::optional<Platform::UUID> id;
  };

  GoogleCalendarRequest request(const Submission& submission) {
    GoogleCalendarRequest made;
    // Without an id the request keeps the one it was constructed with.
    if (submission.id) made.id = *submission.id;
    made.priority = submission.priority;
    made.quotaUnits = submission.units;
    // The submission is captured by copy, because the operation can run long after the caller's
    // temporary is gone.
    made.operation = [journal = journal, clock = clock, submission] {
      return call(journal, clock, submission.name, submission.lasts, submission.fails);
    };
    made.onRejected = [journal = journal, name = submission.name](std::string_view reason) {
      journal->lines.push_back("rejected " + name + ": " + std::string(reason));
    };
    return made;
  }

  // Returns once the queue has taken the request, not when its call has ended; the call goes on as
  // the clock is advanced.
  void enqueue(const Submission& submission) { loop.runToCompletion(queue->enqueue(request(submission))); }
  // Takes an absolute clock reading and advances by the difference, so the target must not lie
  // before the present reading.
  void advanceTo(double seconds) { loop.advance(*clock, secondsOf(seconds - elapsed(*clock))); }
  GoogleCalendarRequestQueue::Status status() { return loop.runToCompletion(queue->status()); }

  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<GoogleCalendarRequestQueue> queue = GoogleCalendarRequestQueueKey::testValue();
};

// "low" starts first despite its priority because nothing else is waiting when it arrives. Its
// failure must leave one log entry and must not stop the two calls behind it.
TEST_F(GoogleCalendarRequestQueueTest, RunsOneAtATimeInArrivalOrderPastFailures) {
  const Platform::LogRecorder log;
  enqueue({.name = "low", .priority = Priority::low, .fails = true});
  enqueue({.name = "user"});
  enqueue({.name = "third"});
  loop.advance(*clock, 5s);
  EXPECT_EQ(journal->lines, (std::vector<std::string>{"start low", "end low", "start user", "end user", "start third",
                                                      "end third"}));
  ASSERT_EQ(log.entries("GoogleCalendarRequestQueue").size(), 1u);
  EXPECT_TRUE(isErrorFrom(log.entries("GoogleCalendarRequestQueue").front(), "executeRequest"))
      << log.entries("GoogleCalendarRequestQueue").front().message;

  // The queue has run dry by now, so this checks that a new request sets it going again.
  enqueue({.name = "later"});
  loop.advance(*clock, 1s);
  EXPECT_EQ(journal->lines.back(), "end later");
}

TEST_F(GoogleCalendarRequestQueueTest, DropsRequestsOutsideTheQuotaRangeAndTellsTheirSubmitter) {
  struct Row {
    const char* name;
    int units;
    bool runs;
  };
  const std::vector<Row> rows{{"zero", 0, false}, {"one", 1, true}, {"five hundred", 500, true},
                              {"five hundred one", 501, false}, {"negative", -3, false}};
  double at = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    journal->lines.clear();
    const Platform::LogRecorder log;
    // Each row in a window of its own.
    at += 100;
    advanceTo(at);
    GoogleCalendarRequest made = request({.name = row.name, .units = row.units});
    // Read before the request is moved away, as the expected reason quotes the id.
    const std::string id = made.id.uuidString();
    loop.runToCompletion(queue->enqueue(std::move(made)));
    // A refused request must be neither waiting nor running.
    if (!row.runs) EXPECT_EQ(status(), (GoogleCalendarRequestQueue::Status{0, false}));
    advanceTo(at + 1);
    const std::string reason = "Invalid quota units for request " + id + ": " + std::to_string(row.units);
    if (row.runs) {
      EXPECT_EQ(journal->lines, (std::vector<std::string>{"start " + std::string(row.name), "end " + std::string(row.name)}));
      EXPECT_TRUE(log.entries("GoogleCalendarRequestQueue").empty());
    } else {
      // The rejection is the only line, which also shows that the operation was never started.
      EXPECT_EQ(journal->lines, (std::vector<std::string>{"rejected " + std::string(row.name) + ": " + reason}));
      const auto entries = log.entries("GoogleCalendarRequestQueue");
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_TRUE(isErrorFrom(entries.front(), "enqueue")) << entries.front().message;
    }
  }
}

// When each call starts, "name@seconds", given when each is enqueued and what it costs. Calls take
// a second unless a row says otherwise; the budget is 500 units within any 60 s.
TEST_F(GoogleCalendarRequestQueueTest, StartsByPriorityWithinTheBudget) {
  struct Row {
    const char* name;
    std::vector<Submission> submissions;
    double runUntil;
    std::vector<std::string> starts;
  };
  const auto same = Platform::UUID();
  std::vector<Submission> fullMinute;
  std::vector<std::string> fullMinuteStarts;
  for (int n = 0; n < 500; ++n) {
    fullMinute.push_back({.at = 0, .name = "r" + std::to_string(n), .lasts = 0});
    fullMinuteStarts.push_back("r" + std::to_string(n) + "@0");
  }
  // Arrives at 30 with all 500 units spent at 0, so it has to wait until 61.
  fullMinute.push_back({.at = 30, .name = "r500", .lasts = 0});
  fullMinuteStarts.push_back("r500@61");

  // In the row with "big", 495 units are spent at 0. At 1, high10 would make 505 and must wait,
  // and high1 stays behind it, while normal1 makes 496 and starts. At 61 big no longer counts, so
  // high10 starts, then high1 a second later.
  const std::vector<Row> rows{
      {"first in, first out within a priority",
       {{.name = "a"}, {.name = "b"}, {.name = "c"}},
       5,
       {"a@0", "b@1", "c@2"}},
      {"the most urgent waiting list first; userInitiated ahead of every waiting low",
       {{.name = "low1", .priority = Priority::low},
        {.at = 0.5, .name = "low2", .priority = Priority::low},
        {.at = 0.5, .name = "normal", .priority = Priority::normal},
        {.at = 0.5, .name = "high", .priority = Priority::high},
        {.at = 0.5, .name = "low3", .priority = Priority::low},
        {.at = 0.5, .name = "user", .priority = Priority::userInitiated}},
       10,
       {"low1@0", "user@1", "high@2", "normal@3", "low2@4", "low3@5"}},
      {"500 units into an empty window start at once", {{.name = "all", .units = 500}}, 1, {"all@0"}},
      {"500 units wait until nothing started within the last 60 s",
       {{.name = "one"}, {.name = "all", .units = 500}},
       70,
       {"one@0", "all@61"}},
      {"the 501st unit of a minute waits for the oldest to leave the window", fullMinute, 70, fullMinuteStarts},
      {"a head that does not fit holds its list while a lower one that fits starts",
       {{.name = "big", .units = 495},
        {.at = 0.5, .name = "high10", .priority = Priority::high, .units = 10},
        {.at = 0.5, .name = "high1", .priority = Priority::high},
        {.at = 0.5, .name = "normal1", .priority = Priority::normal}},
       70,
       {"big@0", "normal1@1", "high10@61", "high1@62"}},
      {"requests with one id are both kept and both run",
       {{.name = "first", .id = same}, {.name = "second", .id = same}},
       5,
       {"first@0", "second@1"}},
      {"a failed call spends its units and the next one starts",
       {{.name = "failing", .units = 500, .fails = true}, {.name = "next"}},
       70,
       {"failing@0", "next@61"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row on a queue of its own, its times counted from its start.
    queue = GoogleCalendarRequestQueueKey::testValue();
    *journal = Journal{.lines = {}, .starts = {}, .origin = elapsed(*clock)};
    // Submissions must be listed by rising `at`, since the clock only moves forward.
    for (const Submission& submission : row.submissions) {
      advanceTo(journal->origin + submission.at);
      enqueue(submission);
    }
    advanceTo(journal->origin + row.runUntil);
    EXPECT_EQ(journal->starts, row.starts);
    // `runUntil` must lie at or past the end of the row's last call, or the queue would still be
    // busy here.
    EXPECT_EQ(status(), (GoogleCalendarRequestQueue::Status{0, false}));
  }
}

TEST_F(GoogleCalendarRequestQueueTest, StatusCountsTheWaitingRequestsNotTheRunningOne) {
  enqueue({.name = "running"});
  enqueue({.name = "waiting", .priority = Priority::low});
  enqueue({.name = "also waiting", .priority = Priority::high});
  // Lets the first call start without moving the clock, leaving two requests waiting.
  loop.runUntilIdle();
  EXPECT_EQ(status(), (GoogleCalendarRequestQueue::Status{2, true}));
  // "running" ended at 1 and the high request took its place, so only the low one still waits.
  advanceTo(1.5);
  EXPECT_EQ(status(), (GoogleCalendarRequestQueue::Status{1, true}));
  advanceTo(3);
  EXPECT_EQ(status(), (GoogleCalendarRequestQueue::Status{0, false}));
  EXPECT_EQ(journal->starts, (std::vector<std::string>{"running@0", "also waiting@1", "waiting@2"}));
}

// The system clock jumps while the budget is spent; the window still ends 60 s after its start on
// the continuous clock, so a clock set back holds nothing for the hour it went back, and one set
// forward lets nothing through early.
TEST_F(GoogleCalendarRequestQueueTest, TheBudgetWindowIgnoresTheSystemClock) {
  struct Row {
    const char* name;
    double jump;  // seconds the system clock moves 10 s after the start
  };
  const Row rows[] = {{"set back an hour", -3600}, {"set forward an hour", 3600}, {"left alone", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    queue = GoogleCalendarRequestQueueKey::testValue();
    *journal = Journal{.lines = {}, .starts = {}, .origin = elapsed(*clock)};
    const double origin = journal->origin;
    auto values = Platform::DependencyValues::processDefault();
    // Replaces the fixture's date with one that shifts by `jump` from 10 s after the row's origin,
    // while the test clock itself runs on evenly.
    values.set<Platform::DateKey>(Platform::DateGenerator([clock = clock, origin, jump = row.jump] {
      const double seconds = elapsed(*clock);
      return pinnedDate.addingTimeInterval(seconds + (seconds - origin >= 10 ? jump : 0));
    }));
    Platform::DependencyValues::setProcessDefault(values);
    enqueue({.name = "all", .units = 500, .lasts = 0});
    // Past the jump but inside the window. Measured by date, the first start would seem 3620 s old
    // after the forward jump, and "next" would start at 20 instead of 61.
    advanceTo(origin + 20);
    enqueue({.name = "next", .lasts = 0});
    advanceTo(origin + 90);
    EXPECT_EQ(journal->starts, (std::vector<std::string>{"all@0", "next@61"}));
  }
}

}  // namespace
}  // namespace Vorna
