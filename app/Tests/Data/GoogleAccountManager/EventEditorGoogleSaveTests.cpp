/*
 * Runs the event editor's save effects through the real calendar control against a fake Google
 * service, and checks both ends: the requests sent with the event Google then holds, and the
 * events, draft and state the program keeps. An edit must leave as one update. A draft with a Meet
 * link takes an insert followed by an update that adds the conference, and if that second step is
 * refused the inserted event is deleted again. The fixture installs its dependencies and signs Ada
 * in before a test body runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Sources/Models/GoogleEventKey.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleCalendarTestSupport.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorFakes.hpp"
#include "platform/Feature/TaskResult.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::GoogleAccountTesting {
namespace {

using Editor = EventEditorFeature;
using ZelCore::Participant;
using ZelCore::ResponseStatus;

// The editor's saves against the fake Google service, Ada signed in.
class EventEditorGoogleSaveTest : public GoogleCalendarTest {
 protected:
  EventEditorGoogleSaveTest() {
    // Starts from the current defaults, so dependencies set earlier stay in place and only these
    // three are replaced. `nudges` is declared last in the class but is already built here,
    // because member initializers run before the constructor body.
    auto values = Platform::DependencyValues::processDefault();
    values.set<GoogleAccountManagerKey>(manager);
    values.set<GoogleCalendarControlKey>(std::make_shared<GoogleCalendarControl>());
    values.set<EventNudgeSchedulerKey>(nudges);
    Platform::DependencyValues::setProcessDefault(values);
    signIn(ada);
  }
  // An event of Ada's primary calendar as the program shows it, tomorrow at this time.
  ZelCore::Event adaEvent(std::string id, const std::string& title) const {
    // The start comes from the test's own clock, not the system's, so events built without moving
    // that clock share the same times.
    const Platform::Date start = Platform::Date(seconds->load()).addingTimeInterval(86400);
    ZelCore::Event event;
    event.id = event.eventID = std::move(id);
    event.title = title;
    event.startDate = start;
    event.endDate = start.addingTimeInterval(3600);
    event.calendarID = ada;
    event.source = ZelCore::CalendarSource::googleCalendar(ada);
    event.attendees = {Participant(std::nullopt, std::nullopt, "Ada", ada, true, ResponseStatus::accepted)};
    return event;
  }
  // The same event stored at Google (through the fake's own door, not a request) and shown.
  ZelCore::Event stored(const std::string& title) {
    // Built only for its times: the id is not known until the fake has created the event, so the
    // event is built again below with the real one.
    const ZelCore::Event shown = adaEvent("", title);
    using Platform::GoogleApi::DateTimeText;
    const std::string id = fake.calendar().addEvent(
        ada, {{"summary", title},
              {"start", {{"dateTime", DateTimeText::write(shown.startDate)}}},
              {"end", {{"dateTime", DateTimeText::write(shown.endDate)}}},
              {"attendees", Platform::Json::array({{{"email", ada}, {"self", true}, {"responseStatus", "accepted"}}})}});
    ZelCore::Event event = adaEvent(id, title);
    // The editor works on events the program already shows, so the stored event has to be in the
    // shared collection too.
    Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(event); });
    return event;
  }
  // The requests that change something at Google, as "METHOD path".
  std::vector<Platform::RecordedRequest> writes() const {
    std::vector<Platform::RecordedRequest> found;
    for (auto& request : calendarRequests()) {
      // Reads are left out because their number does not matter here; the order of the rest is
      // kept, and the tests rely on it when they index the result.
      if (request.method != "GET") found.push_back(std::move(request));
    }
    return found;
  }

  std::shared_ptr<EditorTesting::RecordingNudges> nudges =
      std::make_shared<EditorTesting::RecordingNudges>(std::make_shared<EditorTesting::CallLog>());
};

TEST_F(EventEditorGoogleSaveTest, ATitleAndAGuestGoOutAsOneUpdateThatTellsNobody) {
  const ZelCore::Event before = stored("Review");
  ZelCore::Event edited = before;
  edited.title = "Retro";
  edited.attendees.push_back(Participant(std::nullopt, std::nullopt, "Bob", bob, false, ResponseStatus::needsAction));

  const auto outcome = run(Editor::savePendingEditEffect(before, edited, false));
  EXPECT_FALSE(outcome.isReplaced());
  const auto sent = writes();
  // A title change and a new guest sent separately would make two requests and fail here.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/calendar/v3/calendars/" + std::string(ada) + "/events/" + before.id);
  // With `none`, Google sends the guests no notification of the change.
  EXPECT_EQ(sent[0].queryItem("sendUpdates"), "none");
  const auto atGoogle = fake.calendar().storedEvent(ada, before.id);
  ASSERT_TRUE(atGoogle);
  EXPECT_EQ((*atGoogle)["summary"], "Retro");
  ASSERT_EQ((*atGoogle)["attendees"].size(), 2u);
  // Ada was stored first and Bob appended, so Bob is at index 1.
  EXPECT_EQ((*atGoogle)["attendees"][1]["email"], bob);
}

TEST_F(EventEditorGoogleSaveTest, ADraftWithMeetIsInsertedThenGivenItsConference) {
  ZelCore::Event draft = adaEvent("draft-1", "Kick-off");
  // The placeholder marks the draft as wanting a conference; it must never reach Google as a real
  // link.
  draft.url = Editor::googleMeetPlaceholderURL();
  const std::string key = run(Editor::saveDraftEffect(draft, true));
  // The save returns the program's key for the event, which finds it in the shared collection;
  // request paths and the fake's store need Google's own id, taken from that key.
  const std::string id = ZelCore::googleEventID(ada, key);

  const auto sent = writes();
  ASSERT_EQ(sent.size(), 2u);  // the insert, then the conference
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body.find(Editor::googleMeetPlaceholderURL()), std::string::npos) << "the placeholder stays home";
  EXPECT_EQ(sent[1].path, "/calendar/v3/calendars/" + std::string(ada) + "/events/" + id);
  EXPECT_EQ(sent[1].queryItem("sendUpdates"), "none");
  const auto atGoogle = fake.calendar().storedEvent(ada, id);
  ASSERT_TRUE(atGoogle);
  EXPECT_TRUE(atGoogle->contains("hangoutLink"));
  const auto shown = Platform::Shared(SharedKeys::allEvents).value().find(key);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->url && shown->url->starts_with("https://meet.google.com/vrn-")) << "the real link replaced it";
}

TEST_F(EventEditorGoogleSaveTest, ARefusedConferenceDeletesTheNewEventOnceAndKeepsTheDraft) {
  const ZelCore::Event draft = adaEvent("draft-1", "Kick-off");
  Platform::Shared(SharedKeys::draftEvent).set(draft);
  // The fake numbers the events it creates: this is its first.
  const std::string expectedID = "e1000001";
  // Limited to PUT, so the conference step fails while the later DELETE on the same path still
  // gets through.
  fake.fault("/calendar/v3/calendars/" + std::string(ada) + "/events/" + expectedID,
             Platform::GoogleTestFault::withStatus(403).forMethod("PUT"));

  Editor::State state(draft.id);
  // Set as if a save were under way, so the last check proves that the reducer cleared it.
  state.isSavingDraftEvent = true;
  // `taskResult` turns the thrown error into a value, which is then handed to the reducer as the
  // failed save's response.
  const auto answer = run(Platform::taskResult(Editor::saveDraftEffect(draft, true)));
  ASSERT_FALSE(answer);
  (void)Editor{}.reduce(state, Editor::SaveDraftEventResponse{Platform::TaskResult<void>(std::unexpect, answer.error())});

  std::vector<std::string> calls;
  for (const auto& request : writes()) calls.push_back(request.method + " " + request.path);
  const std::string path = "/calendar/v3/calendars/" + std::string(ada) + "/events";
  // Comparing the whole list fixes the order and also rules out a repeated insert, a retried PUT
  // or a second DELETE.
  EXPECT_EQ(calls, (std::vector<std::string>{"POST " + path, "PUT " + path + "/" + expectedID,
                                             "DELETE " + path + "/" + expectedID}));
  EXPECT_FALSE(Platform::Shared(SharedKeys::allEvents).value().find(expectedID));
  EXPECT_FALSE(Platform::Shared(SharedKeys::pendingGoogleEventCreations).value().contains(expectedID));
  EXPECT_TRUE(Platform::Shared(SharedKeys::draftEvent).value()) << "the draft stays for another try";
  EXPECT_FALSE(state.isSavingDraftEvent);
}

}  // namespace
}  // namespace Vorna::GoogleAccountTesting
