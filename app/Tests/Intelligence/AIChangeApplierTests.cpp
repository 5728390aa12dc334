/*
 * Applies proposed task, event and section changes to a workspace fixture with recording calendar
 * controls, and checks what is refused, what is written and what is announced. A proposal goes
 * either straight into AIChangeApplier::apply or through the shared pending store and
 * applyAllPending. The route matters: a single apply announces no created task or event, while a
 * run over the store does, and a section created by a single apply is announced too. The last
 * tests reach the same applier through the chat feature, the account teardown and the event tool,
 * all of them meeting in process-wide dependencies and Platform::Shared values.
 */
#include <gmock/gmock.h>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Firebase/Authentication/AccountDataTeardown.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"
#include "app/Sources/Intelligence/AIChangeApplier.hpp"
#include "app/Sources/Intelligence/AIChangeApplierError.hpp"
#include "app/Sources/Intelligence/AIChangeProposalKeys.hpp"
#include "app/Sources/Intelligence/AIChatApplierKey.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/AIChatThreadSaver.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateEventOpenAITool.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/GoogleApi/Event.hpp"
#include "app/Tests/Data/Calendar/CalendarFakes.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "app/Tests/Intelligence/ProposalFixtures.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Feature/Store.hpp"

namespace Vorna {
namespace {

namespace F = ProposalFixtures;
using Code = AIChangeApplierError::Code;
using ZelCore::AccessRole;
using ZelCore::CalendarSource;

// The local control, also taking creations; its second creation may take a while on the test clock.
struct CreatingLocalControl : CalendarTesting::RecordingLocalControl {
  Platform::Async<std::string> addEvent(ZelCore::Event event) const override {
    // Recorded before the wait, so a test can see that the second write has begun while its result
    // is still outstanding.
    added.push_back(event);
    if (added.size() == 2 && secondWriteDelay.count() > 0) {
      // Sleeps on the injected clock, so the write finishes when a test advances that clock and
      // not after real time.
      auto sleeping = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(secondWriteDelay);
      co_await std::move(sleeping);
    }
    // Differs from the event's own id on purpose of the checks: E1 comes back as store-E1, which
    // shows whose id is announced.
    co_return "store-" + event.id;
  }
  // Mutable because the overridden addEvent is const and still has to record.
  mutable std::vector<ZelCore::Event> added;
  // Zero means that the second creation does not wait either.
  Platform::Duration secondWriteDelay{0};
};

// Records creations and answers each with the same fixed id, so a test can tell a provider's id
// from the proposal's.
struct CreatingGoogleControl : CalendarTesting::RecordingGoogleControl {
  Platform::Async<std::string> addEvent(ZelCore::Event event) override {
    added.push_back(event);
    co_return "google-id";
  }
  std::vector<ZelCore::Event> added;
};

const CalendarSource google = CalendarSource::googleCalendar("me@example.com");

// The source defaults to the Apple calendar, so only a calendar that names another source belongs
// elsewhere.
ZelCore::UserCalendar calendar(std::string id, AccessRole role, CalendarSource source = CalendarSource::appleCalendar()) {
  return ZelCore::UserCalendar(role, "3366FF", id, "Calendar " + id, std::move(source));
}

// The workspace fixture with recording calendar controls, two projects of one section each, three
// calendars and a record of the creation signals. Tests read the outcome from the stored records,
// from the two controls and from announced.
struct AIChangeApplierTest : Testing::WorkspaceFixture {
  std::shared_ptr<CreatingLocalControl> local = std::make_shared<CreatingLocalControl>();
  std::shared_ptr<CreatingGoogleControl> googleControl = std::make_shared<CreatingGoogleControl>();
  std::vector<Platform::Signal> announced;
  // Declared after announced and so destroyed before it; the callback registered with it writes
  // into announced through this.
  Platform::NotificationCenter::Observation observation;

  AIChangeApplierTest() {
    // Starts from the defaults already in place and replaces four entries, so whatever the base
    // fixture has set up stays in force when the whole set is put back.
    auto values = Platform::DependencyValues::processDefault();
    values.set<AppleCalendarControlKey>(local);
    values.set<GoogleCalendarControlKey>(googleControl);
    values.set<EventCacheManagerKey>(std::make_shared<EventCacheManager>());
    values.set<EventNudgeSchedulerKey>(std::make_shared<CalendarTesting::RecordingNudgeScheduler>());
    Platform::DependencyValues::setProcessDefault(values);
    observation = Platform::NotificationCenter::defaultCenter().observe(
        "ai.items.created", [this](const Platform::Signal& signal) { announced.push_back(signal); });
    // S1 belongs to P1 and S2 to P2, so a proposal can name a section that exists but lies in
    // another project.
    await(db->addProject(makeProject("P1")));
    await(db->addProject(makeProject("P2")));
    await(db->addSection(makeSection("S1", "P1")));
    await(db->addSection(makeSection("S2", "P2")));
    // One calendar for each answer a write can get: an owned Apple calendar, an Apple calendar
    // that may only be read, and a writable Google calendar.
    Platform::Shared(SharedKeys::allCalendars)
        .set({calendar("cal-local", AccessRole::owner), calendar("cal-read", AccessRole::reader),
              calendar("cal-google", AccessRole::writer, google)});
  }

  // The error code an apply refused with; fails the test when it did not refuse.
  std::optional<Code> refusal(const AIChangeProposal& proposal) {
    try {
      await(AIChangeApplier::apply(proposal));
    } catch (const AIChangeApplierError& error) {
      return error.code();
    }
    // An apply that goes through gives nullopt, which is what rows without an expected refusal
    // compare against. An exception of another type is not caught here and reaches the test.
    return std::nullopt;
  }

  // Reads the shared task list and not the database, in the order the list has.
  std::vector<std::string> allTaskIDs() { return ids(Platform::Shared(SharedKeys::allTasks).value()); }
  template <class Array>
  static std::vector<std::string> ids(const Array& array) {
    std::vector<std::string> out;
    for (const auto& element : array) out.push_back(element.id);
    return out;
  }
};

// -- task creation

TEST_F(AIChangeApplierTest, TaskCreationChecksItsPlaceAndAddsTheRebuiltTask) {
  // A row without a refusal code is expected to be applied and is then checked field by field.
  struct Case {
    const char* name;
    ZelCore::TaskDo task;
    std::optional<Code> refused;
  };
  // A task with a valid place but also a done flag, a tag, an encryption flag and a foreign user
  // id. The place must survive the rebuild and the other four must not.
  auto done = F::task("new-done", "Sneaky", "P1", "S1");
  done.done = true;
  done.tags = {"T"};
  done.isEncrypted = true;
  done.userID = "intruder";
  const std::vector<Case> cases = {
      {"an empty id", F::task("", "x"), Code::malformed},
      {"an empty project", F::task("new-a", "x", ""), Code::malformed},
      {"a project that is not stored", F::task("new-b", "x", "gone"), Code::unknownProject},
      {"a section that is not stored", F::task("new-c", "x", "P1", "gone"), Code::unknownSection},
      {"a section of another project", F::task("new-d", "x", "P1", "S2"), Code::unknownSection},
      {"the inbox", F::task("new-inbox", "x"), std::nullopt},
      {"a project without a section", F::task("new-p1", "x", "P1"), std::nullopt},
      {"a section of its project, carrying what a block may not bring", done, std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Taken anew for each row, because the rows share one workspace and the tasks accepted by
    // earlier rows stay in it.
    const auto before = allTaskIDs();
    EXPECT_EQ(refusal(F::taskCreate(row.task)), row.refused);
    if (row.refused) {
      EXPECT_EQ(allTaskIDs(), before) << "nothing written";
      // A refused row has no stored task to look at, so the field checks below are left out.
      continue;
    }
    // Project and section must come through as proposed, while the remaining checks expect the
    // values of a fresh task: not done, no tags, not encrypted and no user.
    const auto added = stored(row.task.id);
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->projectID, row.task.projectID);
    EXPECT_EQ(added->sectionID, row.task.sectionID);
    EXPECT_FALSE(added->done);
    EXPECT_TRUE(added->tags.empty());
    EXPECT_FALSE(added->isEncrypted);
    EXPECT_EQ(added->userID, "");
  }
  EXPECT_FALSE(Platform::Shared(SharedKeys::selectedTask).value().has_value()) << "not selected";
  EXPECT_TRUE(announced.empty()) << "a single accept announces no task";
}

TEST_F(AIChangeApplierTest, TaskCreationAlreadyAppliedOrWithoutItsTaskWritesNothing) {
  auto first = F::task("T1", "First");
  // The id is taken before the proposal arrives, so the creation counts as already applied: no
  // error, and the stored title stays First.
  seed(first);
  auto again = F::task("T1", "Overwritten?");
  await(AIChangeApplier::apply(F::taskCreate(again)));
  EXPECT_EQ(stored("T1")->title, "First");
  // False tells the caller that this call created nothing, and so there is nothing to announce.
  EXPECT_TRUE(await(AIChangeApplier::applyTaskCreateAndNotify(F::taskCreate(again), DataManager::live())) == false);
  // A creation proposal that carries no task at all passes without an exception; one thrown here
  // would fail the test.
  await(AIChangeApplier::apply(F::proposal(AIChangeProposalKind::taskCreate)));
  EXPECT_EQ(allTaskIDs(), std::vector<std::string>{"T1"});
  EXPECT_TRUE(announced.empty());
}

// -- task updates

TEST_F(AIChangeApplierTest, TaskUpdateRefusesWhatItMayNotWriteAndWritesNothing) {
  const auto stored0 = F::task("T1", "Title", "P1", "S1");
  seed(stored0);
  struct Case {
    const char* name;
    // Gets both sides of the proposal, since some refusals come from the before-state and others
    // from the after-state.
    std::function<void(ZelCore::TaskDo& before, ZelCore::TaskDo& after)> edit;
    Code refused;
  };
  const std::vector<Case> cases = {
      {"a stale before-state", [](auto& b, auto& a) { b.title = "Older"; a.title = "New"; }, Code::taskChanged},
      {"a changed field outside the set", [](auto&, auto& a) { a.projectID = "P2"; }, Code::fieldNotChangeable},
      {"a changed coin count", [](auto&, auto& a) { a.coins = 9; }, Code::fieldNotChangeable},
      {"an unknown move target", [](auto&, auto& a) { a.sectionID = "nowhere"; }, Code::unknownMoveTarget},
      {"an empty id", [](auto& b, auto& a) { b.id = a.id = ""; }, Code::malformed},
      {"two different tasks", [](auto&, auto& a) { a.id = "T2"; }, Code::mismatchedRecords},
      {"a task no longer stored", [](auto& b, auto& a) { b.id = a.id = "T9"; a.title = "x"; }, Code::taskNotFound},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Both sides start out equal to the stored task, so the row's edit is the only reason for a
    // refusal. With the stored title at Title, a before-state that says Older is stale and gives
    // taskChanged.
    auto before = stored0;
    auto after = stored0;
    row.edit(before, after);
    const auto was = stored("T1");
    // Empties the log, so that the check below sees only entries made by this apply.
    log->take();
    EXPECT_EQ(refusal(F::taskUpdate(before, after)), row.refused);
    EXPECT_EQ(stored("T1"), was);
    // The unchanged record alone would not show an upload of the same values, so the log is
    // checked as well.
    EXPECT_THAT(log->take(), testing::Not(testing::Contains(testing::StartsWith("upload"))));
  }
}

TEST_F(AIChangeApplierTest, TaskUpdateWritesOnlyTheChangedFieldsOverLaterEdits) {
  const auto original = F::task("T1", "Title", "P1", "S1");
  seed(original);
  // Title, priority and reminder differ from the original; these three make up the change, and
  // every other field stays as the store has it.
  auto after = original;
  after.title = "Renamed";
  after.priority = 3;
  after.reminder = F::now.addingTimeInterval(900);
  // Meanwhile the user edited the notes: the proposal leaves them alone.
  auto edited = original;
  edited.notes = "the user's own";
  await(tasks.updateTask(edited, at(50)));

  // The stored notes no longer match the before-state, yet this is not refused as stale, because
  // the proposal does not change them. The stale row in the test above differs in the very field
  // it wants to change.
  await(AIChangeApplier::apply(F::taskUpdate(original, after)));
  const auto written = stored("T1");
  EXPECT_EQ(written->title, "Renamed");
  EXPECT_EQ(written->priority, 3);
  EXPECT_EQ(written->reminder, after.reminder);
  EXPECT_EQ(written->notes, "the user's own");
  EXPECT_EQ(written->sectionID, "S1");

  // Applied again: every field already holds its after-value, so nothing is written.
  log->take();
  // The stored title is now Renamed and no longer the before-value Title, but since it equals the
  // after-value this counts as done and not as a conflict.
  await(AIChangeApplier::apply(F::taskUpdate(original, after)));
  EXPECT_EQ(stored("T1"), written);
  EXPECT_THAT(log->take(), testing::Not(testing::Contains(testing::StartsWith("upload"))));
}

TEST_F(AIChangeApplierTest, AMoveIntoAnotherProjectsSectionEndsInThatProject) {
  const auto original = F::task("T1", "Title", "P1", "S1");
  seed(original);
  auto after = original;
  // Only the section changes, so the after-state still names P1. The project has to follow from
  // S2, which lies in P2.
  after.sectionID = "S2";
  after.title = "Moved";
  await(AIChangeApplier::apply(F::taskUpdate(original, after)));
  const auto moved = stored("T1");
  EXPECT_EQ(moved->sectionID, "S2");
  EXPECT_EQ(moved->projectID, "P2") << "the move's project, not the proposal's";
  // The place to return to after completion moves along with the task, or a later reopening would
  // bring it back to P1.
  EXPECT_EQ(moved->beforeDoneProjectID, "P2");
  EXPECT_EQ(moved->beforeDoneSectionID, "S2");
  EXPECT_EQ(moved->title, "Moved");

  auto toProject = *moved;
  auto intoP1 = toProject;
  // A project's id in the section field means the project itself without a section, so the task
  // ends with P1 in both fields.
  intoP1.sectionID = "P1";
  await(AIChangeApplier::apply(F::taskUpdate(toProject, intoP1)));
  EXPECT_EQ(stored("T1")->projectID, "P1");
  EXPECT_EQ(stored("T1")->sectionID, "P1");
}

TEST_F(AIChangeApplierTest, DoneGoesThroughCompletionInBothOrders) {
  const auto original = F::task("T1", "Title", "P1", "S1");
  seed(original);
  // Completed and moved: moved first, so the completed list remembers the new place.
  auto completed = original;
  completed.done = true;
  completed.sectionID = "S2";
  await(AIChangeApplier::apply(F::taskUpdate(original, completed)));
  auto now = stored("T1");
  EXPECT_TRUE(now->done);
  EXPECT_TRUE(now->completionDate.has_value());
  // A completed task sits in the project called completed, and its real place is kept in the two
  // before-done fields.
  EXPECT_EQ(now->projectID, "completed");
  EXPECT_EQ(now->beforeDoneSectionID, "S2");
  EXPECT_EQ(now->beforeDoneProjectID, "P2");
  // The same change again is already in place.
  await(AIChangeApplier::apply(F::taskUpdate(original, completed)));
  // Compares the whole record, completion date included, so a second run must not stamp the
  // completion anew.
  EXPECT_EQ(stored("T1"), now);

  // Reopened and moved: back to where it was completed from, then moved on.
  auto reopened = *now;
  // The before-state is the completed record as stored. Reopening alone would lead back to S2 in
  // P2, so ending in S1 and P1 shows that the move was carried out too.
  reopened.done = false;
  reopened.sectionID = "S1";
  await(AIChangeApplier::apply(F::taskUpdate(*now, reopened)));
  now = stored("T1");
  EXPECT_FALSE(now->done);
  EXPECT_EQ(now->sectionID, "S1");
  EXPECT_EQ(now->projectID, "P1");
}

// -- events

TEST_F(AIChangeApplierTest, EventCreationNeedsAWritableCalendarOfItsSource) {
  struct Case {
    const char* name;
    ZelCore::Event event;
    std::optional<Code> refused;
  };
  // The third row names a calendar that exists, but its event has the default source and the
  // calendar is Google's. Id and source must both match, so the answer is not found.
  const std::vector<Case> cases = {
      {"an empty calendar", F::event("E1", "x", ""), Code::malformed},
      {"an unknown calendar", F::event("E1", "x", "cal-gone"), Code::calendarNotFound},
      {"a calendar of another source", F::event("E1", "x", "cal-google"), Code::calendarNotFound},
      {"a read-only calendar", F::event("E1", "x", "cal-read"), Code::calendarReadOnly},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal(F::eventCreate(row.event)), row.refused);
  }
  // Checked after all rows, so none of the refusals may have reached either control.
  EXPECT_TRUE(local->added.empty());
  EXPECT_TRUE(googleControl->added.empty());

  ZelCore::Event::Changes extras;
  // A link and a repeat rule are put on the event, to show that the applier rebuilds it and does
  // not pass it on as it came.
  extras.url = std::optional<std::string>("https://example.com/join");
  extras.recurrence = std::optional<std::vector<std::string>>(std::vector<std::string>{"RRULE:FREQ=DAILY"});
  await(AIChangeApplier::apply(F::eventCreate(F::event("E1", "Local", "cal-local").copy(extras))));
  ASSERT_EQ(local->added.size(), 1u);
  EXPECT_FALSE(local->added[0].url.has_value()) << "rebuilt: no link, no repeat rule";
  EXPECT_FALSE(local->added[0].isRecurring());
  EXPECT_TRUE(announced.empty());
}

TEST_F(AIChangeApplierTest, ACreatedEventIsAnnouncedWithTheIdItsProviderGave) {
  auto& pending = AIChangeProposalKeys::pendingAIChangeProposals;
  const auto apple = F::eventCreate(F::event("E1", "Local", "cal-local"));
  const auto onGoogle = F::eventCreate(F::event("E2", "Remote", "cal-google", google));
  // One event for each provider in a single run; the signals are expected in the order of the
  // store.
  Platform::Shared(pending).set({apple, onGoogle});
  const auto outcomes = await(AIChangeApplier::applyAllPending());
  ASSERT_EQ(outcomes.size(), 2u);
  ASSERT_EQ(announced.size(), 2u);
  // The payload has store-E1, which the control returned, and not the E1 of the proposal.
  EXPECT_EQ(announced[0].payload, (nlohmann::ordered_json{{"type", "event"}, {"ids", {"store-E1"}}}));
  EXPECT_EQ(announced[1].payload, (nlohmann::ordered_json{{"type", "event"}, {"ids", {"google-id"}}}));
  EXPECT_EQ(googleControl->added.size(), 1u);
}

TEST_F(AIChangeApplierTest, EventUpdateChecksTheStoredEventAndSendsOnlyItsChanges) {
  const auto stored0 = F::event("E1", "Standup", "cal-google", google);
  // The stored events that proposals are checked against: one in the writable Google calendar and
  // one in the calendar that may only be read.
  Platform::Shared(SharedKeys::allEvents).set({stored0, F::event("E3", "Read only", "cal-read")});
  struct Case {
    const char* name;
    std::function<void(ZelCore::Event& before, ZelCore::Event& after)> edit;
    Code refused;
  };
  const std::vector<Case> cases = {
      {"an unknown event", [](auto& b, auto& a) { b.id = a.id = "E9"; }, Code::eventNotFound},
      {"another calendar after", [](auto&, auto& a) { a.calendarID = "cal-local"; }, Code::mismatchedRecords},
      {"another provider id", [](auto&, auto& a) { a.eventID = "x"; }, Code::mismatchedRecords},
      {"a stale title", [](auto& b, auto& a) { b.title = "Old"; a.title = "New"; }, Code::eventChanged},
      {"an empty id", [](auto& b, auto& a) { b.id = a.id = ""; }, Code::malformed},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto before = stored0;
    auto after = stored0;
    // Set before the row's edit, so each row starts from a real change. The stale row then
    // overwrites the title on both sides.
    after.title = "Renamed";
    row.edit(before, after);
    EXPECT_EQ(refusal(F::eventUpdate(before, after)), row.refused);
  }
  // Needs an event of its own: its before-state matches the stored one, so the calendar's role is
  // the only thing left to refuse it.
  auto readOnly = F::event("E3", "Read only", "cal-read");
  auto readOnlyAfter = readOnly;
  readOnlyAfter.title = "x";
  EXPECT_EQ(refusal(F::eventUpdate(readOnly, readOnlyAfter)), Code::calendarReadOnly);
  EXPECT_TRUE(googleControl->updates.empty());
  EXPECT_TRUE(local->updates.empty());

  auto after = stored0;
  after.title = "Renamed";
  // Ten minutes later, which gives the update a second changed field beside the title.
  after.endDate = after.endDate.addingTimeInterval(600);
  after.color = "#000000";  // not a field the change list carries
  await(AIChangeApplier::apply(F::eventUpdate(stored0, after)));
  ASSERT_EQ(googleControl->updates.size(), 1u);
  // The account comes from the calendar's source, and the event is addressed by its calendar and
  // id.
  const auto& update = googleControl->updates[0];
  EXPECT_EQ(update.email, "me@example.com");
  EXPECT_EQ(update.calendarID, "cal-google");
  EXPECT_EQ(update.eventID, "E1");
  EXPECT_EQ(update.sendUpdates, "none");
  // The whole list is compared, so the new colour, which is also in the after-state, must not
  // appear in it.
  EXPECT_EQ(update.fields, (std::vector<GoogleCalendarEventField>{{GoogleCalendarEventField::Summary{"Renamed"}},
                                                                  {GoogleCalendarEventField::EndDate{after.endDate}}}));
}

// Calls the comparison directly, without a workspace. The result has one entry for each changed
// field it carries; an unchanged title and end leave no entry.
TEST(AIChangeApplierFieldTests, EventFieldChangesFollowTheFiveFields) {
  auto before = F::event("E1", "A");
  before.location = "Room 1";
  auto after = before;
  // The cleared location is the only difference at this point, so the empty result can be due to
  // nothing else.
  after.location.reset();
  EXPECT_TRUE(AIChangeApplier::eventFieldChanges(before, after).empty()) << "a location is never cleared";
  after.location = "Room 2";
  after.notes = "n";
  after.startDate = before.startDate.addingTimeInterval(60);
  // Changed as well but missing from the expected list, since the all-day flag is not among the
  // fields compared.
  after.isAllDay = true;
  // Order counts in this comparison: description, location, start, whatever order they were
  // assigned in above.
  EXPECT_EQ(AIChangeApplier::eventFieldChanges(before, after),
            (std::vector<CalendarEventField>{{CalendarEventField::Description{"n"}},
                                             {CalendarEventField::Location{"Room 2"}},
                                             {CalendarEventField::StartDate{after.startDate}}}));
}

// -- sections

TEST_F(AIChangeApplierTest, SectionCreationChecksItsProjectAndIsAnnounced) {
  // Both proposals are refused before anything is announced, which the empty record after them
  // confirms.
  EXPECT_EQ(refusal(F::sectionCreate(F::section("", "x", "P1"))), Code::malformed);
  EXPECT_EQ(refusal(F::sectionCreate(F::section("S9", "x", "gone"))), Code::unknownProject);
  EXPECT_TRUE(announced.empty());

  await(AIChangeApplier::apply(F::sectionCreate(F::section("S9", "Later", "P1"))));
  // The list holds S9 alone because the fixture put S1 and S2 into the database and not into this
  // shared list.
  EXPECT_EQ(ids(Platform::Shared(SharedKeys::allSections).value()), std::vector<std::string>{"S9"});
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].payload, (nlohmann::ordered_json{{"type", "section"}, {"ids", {"S9"}}}));

  // Already stored: not overwritten, not announced again.
  await(AIChangeApplier::apply(F::sectionCreate(F::section("S1", "Renamed?", "P1"))));
  // Read from the database, where the fixture stored S1 with this title.
  EXPECT_EQ(await(db->fetchSection("S1"))->title, "Section S1");
  EXPECT_EQ(announced.size(), 1u);
}

// -- the pending store

TEST_F(AIChangeApplierTest, ApplyAllGoesOnAfterAFailureAndKeepsWhatFailed) {
  // The failing proposal stands in the middle, so the run has to get past it to reach the third.
  const auto first = F::taskCreate(F::task("N1", "One"));
  const auto second = F::taskCreate(F::task("N2", "Two", "gone"));
  const auto third = F::sectionCreate(F::section("S9", "Three", "P1"));
  auto rejected = F::taskCreate(F::task("N4", "Rejected"));
  rejected.status = ProposalStatus::rejected;
  Platform::Shared pending(AIChangeProposalKeys::pendingAIChangeProposals);
  // The rejected proposal is left out here and comes into the store for the second run below.
  pending.set({first, second, third});

  using Kind = AIChangeApplier::PendingOutcome::Kind;
  const auto outcomes = await(AIChangeApplier::applyAllPending());
  // One outcome for each proposal in the order of the store; only the failed one has a text, that
  // of its error code.
  EXPECT_EQ(outcomes, (std::vector<AIChangeApplier::PendingOutcome>{
                          {first.id, Kind::applied, ""},
                          {second.id, Kind::failed, std::string(AIChangeApplierError::text(Code::unknownProject))},
                          {third.id, Kind::applied, ""}}));
  // Applied proposals leave the store, and the failed one stays so that it can be tried again.
  EXPECT_EQ(pending.value().elements(), std::vector<AIChangeProposal>{second});
  EXPECT_TRUE(stored("N1").has_value());
  // One signal for the task N1 and one for the section S9; the failed task adds none.
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_EQ(announced[0].payload, (nlohmann::ordered_json{{"type", "task"}, {"ids", {"N1"}}}));

  // Ids passed in: only those, in their order; one not in the store and one claimed are skipped.
  pending.set({second, rejected});
  // Stands for an apply of the same proposal that is already under way elsewhere, so the run has
  // to leave this one alone.
  ASSERT_TRUE(AIChangeApplier::claim(second.id));
  const Platform::UUID unknown;
  const auto chosen = await(AIChangeApplier::applyAllPending(std::vector{unknown, second.id, rejected.id}));
  EXPECT_EQ(chosen, (std::vector<AIChangeApplier::PendingOutcome>{
                        {unknown, Kind::skipped, ""}, {second.id, Kind::skipped, ""}, {rejected.id, Kind::applied, ""}}));
  EXPECT_TRUE(stored("N4").has_value()) << "a proposal in the store is applied whatever its status";
  // This claim is the test's own and not the run's. With it gone, a claim still in the set would
  // be one the run had left behind.
  AIChangeApplier::release(second.id);
  EXPECT_TRUE(Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).value() ==
              std::set<Platform::UUID>{})
      << "every claim of the run released";
}

TEST_F(AIChangeApplierTest, ClaimsRemovalAndClearing) {
  const auto a = F::taskCreate(F::task("N1", "One"));
  const auto b = F::taskCreate(F::task("N2", "Two"));
  Platform::Shared pending(AIChangeProposalKeys::pendingAIChangeProposals);
  // The third proposal carries no task, so clearing has to cope with that one too.
  pending.set({a, b, F::proposal(AIChangeProposalKind::taskCreate)});
  EXPECT_TRUE(AIChangeApplier::claim(a.id));
  EXPECT_FALSE(AIChangeApplier::claim(a.id)) << "a second claim of the same id fails";
  // After a release the same id can be claimed again.
  AIChangeApplier::release(a.id);
  EXPECT_TRUE(AIChangeApplier::claim(a.id));
  AIChangeApplier::release(a.id);
  // The result tells whether the proposal was still in the store, so removing it a second time
  // gives false.
  EXPECT_TRUE(AIChangeApplier::removePending(a.id));
  EXPECT_FALSE(AIChangeApplier::removePending(a.id));
  AIChangeApplier::clearPending();
  EXPECT_TRUE(pending.value().empty());
  EXPECT_TRUE(allTaskIDs().empty()) << "clearing applies nothing";
}


// "Accept all" through the chat and the real applier: while the second event is still being
// written, the first one's row is neither accepted again nor rejected.
TEST_F(AIChangeApplierTest, AcceptAllHoldsEachClaimUntilItsBlockIsMarked) {
  using Chat = AIChatFeature;
  const auto first = F::eventCreate(F::event("E1", "Dentist"));
  const auto second = F::eventCreate(F::event("E2", "Gym"));
  // Keeps the second write open for one second of test time, the gap in which the first row is
  // pressed again.
  local->secondWriteDelay = std::chrono::seconds(1);
  auto messages = *Chat::appendProposalBlock({}, first, F::now);
  // Built on the messages of the first call, so that both blocks stand in one thread.
  messages = *Chat::appendProposalBlock(messages, second, F::now);
  Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& thread) { thread.messages = messages; });
  // The proposals have to be in both places: the chat shows and marks the blocks in the thread,
  // while the applier works from the pending store.
  Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).set({first, second});
  auto values = Platform::DependencyValues::processDefault();
  values.set<AIChatApplierKey>(AIChatApplierKey::liveValue());
  values.set<AIChatThreadSaverKey>(std::make_shared<AIChatThreadSaver>());
  Platform::DependencyValues::setProcessDefault(values);
  auto store = Platform::makeStore<Chat>(Chat::State{});
  // Reads the status from the shared thread as it is at the time of the call, and not from the
  // proposal passed in, which keeps its old status.
  const auto statusOf = [](const AIChangeProposal& proposal) {
    return Chat::liveProposal(Platform::Shared(SharedKeys::aiChatThread).value().messages, proposal.id)->status;
  };

  store.send(Chat::AcceptAllProposals{});
  // Runs until nothing but the sleeping second write is left.
  loop.runUntilIdle();
  ASSERT_EQ(local->added.size(), 2u) << "the second write is under way";
  // The first event is already written but the run is not over. Accepting it again would add a
  // third write, and rejecting it would mark an event that exists as rejected.
  store.send(Chat::AcceptProposal{first});
  store.send(Chat::RejectProposal{first});
  loop.runUntilIdle();
  // Moves the test clock past the delay, which lets the second write return and the run finish.
  loop.advance(*continuousClock, std::chrono::seconds(1));
  loop.runUntilIdle();

  ASSERT_EQ(local->added.size(), 2u) << "the first event written once";
  EXPECT_EQ(local->added[0].title, "Dentist");
  EXPECT_EQ(statusOf(first), ProposalStatus::accepted);
  EXPECT_EQ(statusOf(second), ProposalStatus::accepted);
  // Two entries, both accepted: the extra accept and reject of the first row have left no trace
  // here.
  const auto reviewed = store.state().reviewedChanges.elements();
  ASSERT_EQ(reviewed.size(), 2u);
  for (const auto& change : reviewed) EXPECT_EQ(change.decision, Chat::ReviewedChange::Decision::accepted);
  EXPECT_TRUE(Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).value().empty())
      << "every claim released once its block is marked";
}


// A sign-out's wipe takes the assistant's review with it: nothing of the signed-out account's is
// left to accept into the next one's workspace.
TEST_F(AIChangeApplierTest, TheAccountWipeForgetsPendingProposalsTheirClaimsAndTheReviewedList) {
  using Chat = AIChatFeature;
  // Two proposals for the time of the wipe and a third that is rejected beforehand, so that
  // pending proposals, a claim and a reviewed entry all exist when it runs.
  const auto first = F::taskCreate(F::task("N1", "Old account's task", "P1"));
  const auto second = F::eventCreate(F::event("E1", "Old account's event"));
  const auto reviewedOne = F::taskCreate(F::task("N2", "Reviewed", "P1"));
  auto messages = *Chat::appendProposalBlock({}, reviewedOne, F::now);
  Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& thread) { thread.messages = messages; });
  Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).set({reviewedOne});
  auto values = Platform::DependencyValues::processDefault();
  values.set<AIChatApplierKey>(AIChatApplierKey::liveValue());
  values.set<AIChatThreadSaverKey>(std::make_shared<AIChatThreadSaver>());
  values.set<OpenAIToolExecutorKey>(nullptr);  // the chat listens without restoring a conversation
  Platform::DependencyValues::setProcessDefault(values);
  auto store = Platform::makeStore<Chat>(Chat::State{});
  // Makes the chat listen, which it has to do before the wipe if its own list is to be cleared by
  // it.
  store.send(Chat::OnAppear{});
  store.send(Chat::RejectProposal{reviewedOne});
  loop.runUntilIdle();
  // Asserted first, because the empty list after the wipe would show nothing if it had been empty
  // all along.
  ASSERT_EQ(store.state().reviewedChanges.size(), 1u);
  Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).set({first, second});
  // Leaves a claim open across the wipe, as when signing out while an apply is running.
  ASSERT_TRUE(AIChangeApplier::claim(second.id));

  (void)await(AccountDataTeardown::run(""));
  // Lets the chat handle what the wipe has set off before its state is read.
  loop.runUntilIdle();

  EXPECT_TRUE(Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value().empty());
  EXPECT_TRUE(Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).value().empty());
  EXPECT_TRUE(store.state().reviewedChanges.empty());
  // The next account's chat shows the old proposals' blocks no more; "Accept all" finds nothing.
  store.send(Chat::AcceptAllProposals{});
  loop.runUntilIdle();
  // Neither the old task nor the old event may turn up, though the accept was sent after the wipe.
  EXPECT_FALSE(stored("N1").has_value());
  EXPECT_TRUE(local->added.empty());
  // Ends the listening begun by OnAppear and lets it wind down before the store goes out of scope.
  store.send(Chat::StopListening{});
  loop.runUntilIdle();
}


// An all-day event the assistant proposes into a Google calendar is written on the day asked for,
// east of UTC+12 too: through the tool, the applier's rebuild and the Google insert body.
TEST_F(AIChangeApplierTest, AnAllDayEventProposedIntoAGoogleCalendarKeepsItsDayInEveryZone) {
  // Midnight of 10 June is 22:00 UTC on the 9th in Berlin, 07:00 UTC on the 10th in Los Angeles
  // and 12:00 UTC on the 9th in Auckland, so a date read in the wrong zone comes out a day off in
  // some of them.
  for (const char* zoneName : {"Europe/Berlin", "America/Los_Angeles", "Pacific/Auckland", "Pacific/Fiji"}) {
    SCOPED_TRACE(zoneName);
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(zoneName));
    // The store and the recorded creations are emptied for each zone, so that the counts of one
    // below hold on every pass.
    Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).set({});
    googleControl->added.clear();
    (void)await(CreateEventOpenAITool().call(Platform::Json{{"title", "Holiday"}, {"calendarID", "cal-google"},
                                                            {"startISO8601", "2026-06-10"},
                                                            {"endISO8601", "2026-06-11"}, {"isAllDay", true}}));
    // The tool itself writes no event; it leaves a proposal in the pending store, which is then
    // applied by hand.
    const auto pending = Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value().elements();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(EventUtils::anchorDate(pending[0].afterEvent->startDate), (Platform::CivilDate{2026, 6, 10}))
        << "the proposal";
    await(AIChangeApplier::apply(pending[0]));
    ASSERT_EQ(googleControl->added.size(), 1u);
    const auto body = EventUtils::makeGoogleEvent(googleControl->added[0]);
    // Both ends must be present before they are dereferenced in the checks that follow.
    ASSERT_TRUE(body.start() && body.end());
    EXPECT_EQ(body.start()->date(), (Platform::CivilDate{2026, 6, 10})) << "the insert body";
    // The end of an all-day event in Google Calendar is exclusive, so 10 to 11 June is a holiday
    // of one day.
    EXPECT_EQ(body.end()->date(), (Platform::CivilDate{2026, 6, 11}));
  }
  // The zone is set for the whole process, so the override is taken back for the tests that run
  // afterwards.
  Platform::TimeZone::setProcessDefault(std::nullopt);
}

}  // namespace
}  // namespace Vorna
