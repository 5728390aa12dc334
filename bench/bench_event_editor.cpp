// What the event editor computes on the GUI thread while its header and attendee list are drawn.
//
// 1. The change test of a pending edit (`hasPendingEventEditChanges`, read at every header build)
//    and the field diff of its save (`changedFields`) on an event with 50 attendees (non-ASCII
//    names and addresses), the edit's list shuffled and one reply changed, so the whole comparison
//    runs. Beside them, in the same run, a plain std::stable_sort of the 50 normalised keys as the
//    reference. Goal: at most 0.1 ms each, 1/80 of the 8.3 ms frame at 120 Hz.
// 2. The renewal of the availability display (`refreshAvailabilityPresentation`) on the attendee
//    list of a Google event with 5 readable attendees of 500 busy events each: the free slots and
//    the editor's overlay slot. Goal: at most 3 ms. Then the same people with 12 meetings each,
//    so that free slots are found and ranked.
// 3. Typing into the title of the open editor (the view of an event with 50 attendees): each
//    keystroke's store step and the view's update, its renders, layout and paint. Goal: 4 ms.
// 4. An availability batch for 5 attendees arriving while the attendee list of that event shows:
//    the store step and the list's update. Goal: 4 ms.
// Each prints the median and the slowest run with their share of the frame.

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditDiff.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorView.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/FrameTiming.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

using Platform::Date;
using Vorna::EventEditorFeature;
using ZelCore::Event;
using ZelCore::Participant;

constexpr double frameMs = 8.3;

using Figure = VornaBench::FrameFigure;

// Times `runs` runs after a tenth as many untimed ones, so that the first use of the allocator's
// pools, the caches and the fonts counts in none of the figures.
int warmUpRuns(int runs) { return std::max(1, runs / 10); }

template <class Prepare, class Run>
Figure measure(int runs, Prepare&& prepare, Run&& run) {
  for (int i = 0; i < warmUpRuns(runs); ++i) {
    prepare();
    run();
  }
  return VornaBench::measureRuns(runs, prepare, run);
}

void printRow(const char* name, Figure figure) {
  std::printf("%-44s %10.4f %10.4f %9.2f%% %9.2f%% %10.4f %10.4f\n", name, figure.median, figure.slowest,
              100 * figure.median / frameMs, 100 * figure.slowest / frameMs, figure.wallMedian, figure.wallSlowest);
}

const char* const givenNames[] = {"Zoë", "Jürgen", "Øystein", "Ærin", "Çağla", "Łukasz", "Søren", "Élodie", "Ðorđe",
                                  "Þóra"};

Event meetingWithFiftyGuests() {
  Event event;
  event.id = "E1";
  event.eventID = "g-E1";
  event.title = "Quarterly review";
  event.calendarID = "me@example.com";
  event.source = ZelCore::CalendarSource::googleCalendar("me@example.com");
  for (int i = 0; i < 50; ++i) {
    const std::string name = std::string(givenNames[i % 10]) + " Ñúñez " + std::to_string(i);
    const std::string email = " Gäst." + std::to_string(i) + "@Exämple.org ";
    event.attendees.emplace_back(std::nullopt, i % 7 == 0 ? std::optional<std::string>("  wird später ") : std::nullopt,
                                 name, email, i == 0, ZelCore::ResponseStatus::accepted);
  }
  return event;
}

// One frame of the view: the renders the change marked, then the layout and the paint it posted.
void viewFrame() {
  Platform::UI::RenderScheduler::shared().flush();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const VornaBench::TemporaryHome home;  // the editor's state opens the shared keys
  Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
  Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
  const Platform::Calendar calendar = Platform::Calendar::current();
  const Date now = calendar.startOfDay(Date::fromTimeIntervalSince1970(1773100800.0)).addingTimeInterval(9 * 3600 + 1234);
  auto values = Platform::DependencyValues::processDefault();
  values.set<Platform::DateKey>(Platform::DateGenerator([now] { return now; }));
  Platform::DependencyValues::setProcessDefault(values);

  std::printf("%-44s %10s %10s %10s %10s %10s %10s\n", "event editor (cpu; wall)", "median ms", "slowest ms", "of frame",
              "slowest", "wall med.", "wall slow.");

  // --- 1. the change test
  const Event stored = meetingWithFiftyGuests();
  Event edited = stored;
  std::mt19937 random(56);
  std::shuffle(edited.attendees.begin(), edited.attendees.end(), random);
  edited.attendees[17].status = ZelCore::ResponseStatus::declined;
  EventEditorFeature::State state("E1");
  state.pendingEventEditBaseline = stored;
  state.pendingEventEdit = edited;
  int changed = 0;
  std::vector<std::string> keys;
  const Figure changeTest = measure(
      2000, [] {}, [&] { changed += state.hasPendingEventEditChanges() ? 1 : 0; });
  const Figure sortOnly = measure(
      2000,
      [&] {
        keys.clear();
        for (const Participant& attendee : edited.attendees) {
          keys.push_back(attendee.normalizedEmail() + "|" +
                         Platform::Text::trimmingWhitespaceAndNewlines(attendee.displayName()) + "|" +
                         (attendee.isSelf() ? "true" : "false"));
        }
      },
      [&] { std::stable_sort(keys.begin(), keys.end()); });
  std::size_t fields = 0;
  const Figure diff = measure(
      2000, [] {}, [&] { fields += Vorna::EventEditDiff::changedFields(stored, edited, false).size(); });
  printRow("hasPendingEventEditChanges, 50 guests", changeTest);
  printRow("changedFields, 50 guests", diff);
  printRow("stable_sort of the 50 keys (reference)", sortOnly);
  std::printf("change test / sort: %.1fx (%d of %d runs saw the change)\n", changeTest.median / sortOnly.median,
              changed, 2000 + warmUpRuns(2000));
  std::printf("changedFields / sort: %.1fx (%zu changes seen)\n", diff.median / sortOnly.median, fields);

  // --- 2. the availability display
  const Platform::DateInterval window = Vorna::ParticipantAvailabilityFetchWindow::horizon(now, calendar);
  const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  Event meeting = stored;
  meeting.attendees.clear();
  meeting.startDate = now.addingTimeInterval(2 * 86400);
  meeting.endDate = meeting.startDate.addingTimeInterval(3600);
  EventEditorFeature::State list("E1");
  list.editorStage = Vorna::EventEditorState::attendeeList;
  int n = 0;
  for (int p = 0; p < 5; ++p) {
    const std::string email = "p" + std::to_string(p) + "@example.com";
    meeting.attendees.emplace_back(std::nullopt, std::nullopt, "Person " + std::to_string(p), email, false,
                                   ZelCore::ResponseStatus::needsAction);
    Vorna::ParticipantCalendarAvailabilityState entry;
    entry.accessStatus = Vorna::ParticipantCalendarAccessStatus::available;
    entry.visibility = Vorna::ParticipantCalendarVisibility::shown;
    for (int i = 0; i < 500; ++i) {
      Event busy;
      busy.id = busy.eventID = "b" + std::to_string(n++);
      busy.startDate = window.start.addingTimeInterval(uniform(0, 14 * 96 - 8) * 900.0);
      busy.endDate = busy.startDate.addingTimeInterval(uniform(1, 8) * 900.0);
      entry.busyEvents.push_back(std::move(busy));
    }
    list.participantAvailabilityByEmail.emplace(email, std::move(entry));
  }
  Platform::Shared(Vorna::SharedKeys::allEvents).upsert(meeting);
  std::size_t slotCount = 0;
  const Figure presentation = measure(
      200,
      [&] { list.plannerAvailabilityOverlay.set(Vorna::PlannerAvailabilityOverlayState::empty()); },
      [&] {
        EventEditorFeature::refreshAvailabilityPresentation(list);
        slotCount += list.participantAvailabilitySuggestions.size();
      });
  printRow("refreshAvailabilityPresentation, 5 x 500", presentation);
  std::printf("(%zu suggestions seen)\n", slotCount);

  // The same five people with a few meetings each: free slots are found and ranked.
  for (auto& [email, entry] : list.participantAvailabilityByEmail) {
    std::vector<Event> few;
    for (int i = 0; i < 12; ++i) {
      Event busy;
      busy.id = busy.eventID = "s" + std::to_string(n++);
      busy.startDate = window.start.addingTimeInterval(uniform(0, 14 * 96 - 8) * 900.0);
      busy.endDate = busy.startDate.addingTimeInterval(uniform(1, 4) * 900.0);
      few.push_back(std::move(busy));
    }
    entry.busyEvents = std::move(few);
  }
  std::size_t freeSlotCount = 0;
  const Figure sparse = measure(
      200,
      [&] { list.plannerAvailabilityOverlay.set(Vorna::PlannerAvailabilityOverlayState::empty()); },
      [&] {
        EventEditorFeature::refreshAvailabilityPresentation(list);
        freeSlotCount += list.participantAvailabilitySuggestions.size();
      });
  printRow("refreshAvailabilityPresentation, 5 x 12", sparse);
  std::printf("(%zu suggestions seen)\n", freeSlotCount);

  // --- 3. and 4. the editor view on the 50 guests
  QApplication app(argc, argv);
  const Platform::QtMainActor mainActor;
  Event fifty = stored;
  fifty.id = fifty.eventID = "E50";
  fifty.startDate = now.addingTimeInterval(3 * 86400);
  fifty.endDate = fifty.startDate.addingTimeInterval(3600);
  Platform::Shared(Vorna::SharedKeys::allEvents).upsert(fifty);
  auto store = Platform::makeStore<EventEditorFeature>(EventEditorFeature::State("E50"));
  Vorna::EventEditorView view({.store = store, .onCollapse = {}, .onDismiss = {}});
  view.resize(static_cast<int>(Vorna::EventEditorView::editorWidth), 900);
  view.show();
  viewFrame();
  std::string title = fifty.title;
  const Figure typing = measure(
      200, [&] { title += static_cast<char>('a' + title.size() % 26); },
      [&] {
        store.send(EventEditorFeature::UpdateEventTitle{title});
        viewFrame();
      });
  printRow("a title keystroke, store and view", typing);

  // The attendee list shown without its fetch: the batch below is what the fetch answers.
  store.send(Platform::BindingAction<EventEditorFeature::State>::set<&EventEditorFeature::State::editorStage>(
      Vorna::EventEditorState::attendeeList));
  viewFrame();
  const auto fetchWindow = Vorna::ParticipantAvailabilityFetchWindow{window, window};
  int round = 0;
  std::vector<Vorna::ParticipantCalendarFetchOutcome> outcomes;
  const Figure batch = measure(
      100,
      [&] {
        outcomes.clear();
        ++round;
        for (int p = 1; p <= 5; ++p) {
          Vorna::ParticipantCalendarFetchPayload payload{.normalizedEmail = fifty.attendees[static_cast<std::size_t>(p)].normalizedEmail(),
                                                         .window = fetchWindow,
                                                         .busyEvents = {},
                                                         .workingLocationEvents = {}};
          for (int i = 0; i < 40; ++i) {
            Event busy;
            busy.id = busy.eventID = "r" + std::to_string(round) + "-" + std::to_string(p) + "-" + std::to_string(i);
            busy.startDate = window.start.addingTimeInterval(uniform(0, 14 * 96 - 8) * 900.0);
            busy.endDate = busy.startDate.addingTimeInterval(uniform(1, 8) * 900.0);
            payload.busyEvents.push_back(std::move(busy));
          }
          outcomes.push_back(Vorna::ParticipantCalendarFetchOutcome::success(std::move(payload)));
        }
      },
      [&] {
        store.send(EventEditorFeature::ParticipantAvailabilityBatchResponse{outcomes});
        viewFrame();
      });
  printRow("an availability batch of 5, store and list", batch);

  VornaBench::reportGoal("event-editor-change-test-median", changeTest.median, "ms", 0.1);
  VornaBench::reportGoal("event-editor-change-test-slowest", changeTest.slowest, "ms", 0.1);
  VornaBench::reportGoal("event-editor-changed-fields-median", diff.median, "ms", 0.1);
  VornaBench::reportGoal("event-editor-changed-fields-slowest", diff.slowest, "ms", 0.1);
  VornaBench::reportGoal("event-editor-availability-median", presentation.median, "ms", 3.0);
  VornaBench::reportGoal("event-editor-availability-slowest", presentation.slowest, "ms", 3.0);
  VornaBench::reportGoal("event-editor-availability-free-slots-median", sparse.median, "ms", 3.0);
  VornaBench::reportGoal("event-editor-availability-free-slots-slowest", sparse.slowest, "ms", 3.0);
  VornaBench::reportGoal("event-editor-title-keystroke-median", typing.median, "ms", 4.0);
  VornaBench::reportGoal("event-editor-title-keystroke-slowest", typing.slowest, "ms", 4.0);
  VornaBench::reportGoal("event-editor-availability-batch-median", batch.median, "ms", 4.0);
  VornaBench::reportGoal("event-editor-availability-batch-slowest", batch.slowest, "ms", 4.0);
  Platform::TimeZone::setProcessDefault(std::nullopt);
  Platform::Locale::setProcessDefault(std::nullopt);
  return 0;
}
