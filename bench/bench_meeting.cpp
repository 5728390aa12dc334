// The free-slot search's cost, which the event editor pays on the GUI thread after every edit
// while its attendee list is open.
//
// Five participants with 500 busy events each over the 14-day window (15 to 120 minutes, 5 %
// all-day) and timed working locations, 100 of the user's own events, a one-hour meeting. Prints
// the median and the slowest search, their share of the 8.3 ms frame at 120 Hz, and the plain
// event-by-event scan's time in the same run as the reference. Goal: at most 2 ms per search.
// A second figure: one availability response for those five people merged into the planner's
// state (applyAvailabilityResponse, which rewrites the toolbar's overlay once), without a goal.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilitySuggestion.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace {

using Platform::Date;
using ZelCore::Event;
using ZelCore::EventType;
using Vorna::ParticipantAvailabilityFetchWindow;
using Vorna::ParticipantAvailabilityParticipant;
using Vorna::ParticipantAvailabilitySuggestion;

constexpr double frameMs = 8.3;

Event makeEvent(std::string id, Date start, double seconds, bool allDay, EventType type) {
  Event e;
  e.id = id;
  e.eventID = std::move(id);
  e.startDate = start;
  e.endDate = start.addingTimeInterval(seconds);
  e.isAllDay = allDay;
  e.type = type;
  return e;
}

struct Sample {
  Platform::Calendar calendar{*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US")};
  Date now;
  Platform::DateInterval window;
  std::vector<Event> own;
  std::vector<ParticipantAvailabilityParticipant> people;
  Date reference;

  Sample() {
    std::mt19937 random(55);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    now = calendar.startOfDay(Date::fromTimeIntervalSince1970(1773100800.0)).addingTimeInterval(9 * 3600 + 1234);
    window = ParticipantAvailabilityFetchWindow::horizon(now, calendar);
    reference = now.addingTimeInterval(2 * 86400);
    const auto timedStart = [&] { return window.start.addingTimeInterval(uniform(0, 14 * 96 - 8) * 900.0); };
    int n = 0;
    for (int i = 0; i < 100; ++i) {
      own.push_back(makeEvent("own" + std::to_string(n++), timedStart(), uniform(1, 8) * 900.0, false,
                              EventType::defaultEvent));
    }
    for (int p = 0; p < 5; ++p) {
      ParticipantAvailabilityParticipant person{.email = "p" + std::to_string(p) + "@example.com",
                                                .busyEvents = {},
                                                .workingLocationEvents = {}};
      for (int i = 0; i < 500; ++i) {
        const bool allDay = uniform(0, 99) < 5;
        const Date start = allDay ? window.start.addingTimeInterval(uniform(0, 13) * 86400.0) : timedStart();
        person.busyEvents.push_back(makeEvent("e" + std::to_string(n++), start,
                                              allDay ? 86400.0 : uniform(1, 8) * 900.0, allDay, EventType::defaultEvent));
      }
      for (int day = 0; day < 14; ++day) {
        person.workingLocationEvents.push_back(makeEvent("w" + std::to_string(n++),
                                                         window.start.addingTimeInterval(day * 86400.0 + 9 * 3600),
                                                         8 * 3600.0, false, EventType::workingLocation));
      }
      people.push_back(std::move(person));
    }
  }
};

// The search as first described: every candidate against every event.
std::vector<ParticipantAvailabilitySuggestion> literalScan(const Sample& s, double duration) {
  const auto collides = [](const Event& e, Date start, Date end) {
    if (e.isAllDay) return e.startDate <= end.addingTimeInterval(-1) && e.endDate > start;
    return std::max(start, e.startDate) < std::min(end, e.endDate);
  };
  std::vector<std::pair<double, ParticipantAvailabilitySuggestion>> free;
  const Date dayStart = s.calendar.startOfDay(s.now);
  for (Date c = dayStart;; c = c.addingTimeInterval(900)) {
    const Date end = c.addingTimeInterval(duration);
    if (end > s.window.end()) break;
    if (c < s.now) continue;
    bool busy = false;
    for (const Event& e : s.own) busy = busy || (e.type != EventType::workingLocation && collides(e, c, end));
    for (const auto& p : s.people) {
      for (const Event& e : p.busyEvents) busy = busy || collides(e, c, end);
    }
    if (busy) continue;
    bool within = false;
    for (const auto& p : s.people) {
      for (const Event& e : p.workingLocationEvents) within = within || collides(e, c, end);
    }
    free.push_back({(within ? 0 : 1e12) + std::fabs(c.timeIntervalSince(s.reference)),
                    {c, end, within ? ParticipantAvailabilitySuggestion::Reason::withinWorkingHours
                                    : ParticipantAvailabilitySuggestion::Reason::worksForEveryone}});
  }
  std::stable_sort(free.begin(), free.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ParticipantAvailabilitySuggestion> result;
  for (std::size_t i = 0; i < free.size() && i < 5; ++i) result.push_back(free[i].second);
  return result;
}

template <class F>
std::vector<double> timesMs(int runs, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times;
}

}  // namespace

int main() {
  const VornaBench::TemporaryHome home;  // the planner state opens the shared keys
  const Sample sample;
  std::size_t found = 0;
  const auto search = [&] {
    found += ParticipantAvailabilitySuggestion::findFreeSlots(sample.reference, sample.window, sample.own, sample.people,
                                                              std::nullopt, 3600, sample.now, sample.calendar)
                 .size();
  };
  search();
  const std::vector<double> fast = timesMs(200, search);
  const std::vector<double> literal = timesMs(5, [&] { found += literalScan(sample, 3600).size(); });
  const double median = fast[fast.size() / 2];
  const double slowest = fast.back();
  std::printf("%-34s %10s %10s %12s\n", "free-slot search (2,600 events)", "median ms", "slowest ms", "of a frame");
  std::printf("%-34s %10.3f %10.3f %11.1f%%\n", "flattened, with cursors", median, slowest, 100 * median / frameMs);
  std::printf("%-34s %10.3f %10.3f %11.1f%%\n", "literal scan (reference)", literal[literal.size() / 2],
              literal.back(), 100 * literal[literal.size() / 2] / frameMs);
  std::printf("slowest / frame: %.3f, median / frame: %.3f (%zu suggestions seen)\n", slowest / frameMs,
              median / frameMs, found);
  VornaBench::reportGoal("meeting-free-slots-median", median, "ms", 2.0);
  VornaBench::reportGoal("meeting-free-slots-slowest", slowest, "ms", 2.0);

  // The response of a fetch for the five people, merged into a planner state that has them selected.
  auto values = Platform::DependencyValues::processDefault();
  values.set<Platform::DateKey>(Platform::DateGenerator([now = sample.now] { return now; }));
  Platform::DependencyValues::setProcessDefault(values);
  Vorna::PlannerMeetingContextState context;
  std::vector<Vorna::ParticipantCalendarFetchOutcome> outcomes;
  Vorna::PlannerFeature::State state(std::nullopt, 60);
  state.displayStartDate.set(sample.window.start);
  state.displayEndDate.set(sample.window.start.addingTimeInterval(6 * 86400));
  const auto window = state.availabilityFetchWindow();
  for (const auto& person : sample.people) {
    context.selectedPeople.push_back({.displayName = person.email, .email = person.email, .photoURL = std::nullopt});
    outcomes.push_back(Vorna::ParticipantCalendarFetchOutcome::success(
        {person.email, window, person.busyEvents, person.workingLocationEvents}));
  }
  state.plannerMeetingContext.set(context);
  Vorna::PlannerFeature::reconcileParticipantAvailability(state);
  for (auto& [address, entry] : state.plannerParticipantAvailabilityByEmail) {
    entry.visibility = Vorna::ParticipantCalendarVisibility::shown;
  }
  const auto unfetched = state.plannerParticipantAvailabilityByEmail;
  std::vector<double> merge;
  for (int i = 0; i < 50; ++i) {
    state.plannerParticipantAvailabilityByEmail = unfetched;  // five people not read yet
    state.plannerAvailabilityOverlay.set(Vorna::PlannerAvailabilityOverlayState::empty());
    const auto start = std::chrono::steady_clock::now();
    Vorna::PlannerFeature::applyAvailabilityResponse(state, outcomes);
    merge.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(merge.begin(), merge.end());
  std::printf("%-34s %10.3f %10.3f %11.1f%%\n", "availability response, 5 people", merge[merge.size() / 2], merge.back(),
              100 * merge[merge.size() / 2] / frameMs);
  // No goal is set for this figure; it is printed to be watched (it copies every fetched event
  // into the state and again into the overlay).
  return 0;
}
