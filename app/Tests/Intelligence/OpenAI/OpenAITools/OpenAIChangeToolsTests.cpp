/*
 * Checks that the create and update tools change nothing directly but answer with the id of a
 * stored proposal. Each test hands JSON text to call(), takes the id it returns and gives it to
 * proposed(), which lets the loop finish the posting task and then reads the proposal from the
 * shared pending store. The tests compare the before and after values inside that proposal, while
 * refusals are compared as plain text through failure(). The projects, sections and calendars put
 * into shared state beforehand decide how the ids and names in the arguments resolve, so they must
 * be set before a tool is called.
 */
#include "app/Tests/Intelligence/OpenAI/OpenAITools/OpenAIToolsTestSupport.hpp"

#include "app/Sources/Intelligence/AIChangeProposalKeys.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateEventOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateSectionOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateTaskOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/UpdateTaskOpenAITool.hpp"

namespace Vorna::Testing {
namespace {

using Platform::Json;

// Adds the projects and sections that references resolve against, and the way from a tool's answer
// back to its proposal.
class ChangeToolsTest : public OpenAIToolsTest {
 protected:
  // S1 comes before S3 but has the higher index, so a section placed by list position instead of
  // by highest index would show. S9 names P9, which is not among the projects until a test appends
  // it.
  ChangeToolsTest() {
    Platform::Shared(SharedKeys::allProjects).set({project("P1", "Garden"), project("P2", "Work", "", "#ABCDEF")});
    Platform::Shared(SharedKeys::allSections).set({section("S1", "Beds", "P1", 5000), section("S2", "Meetings", "P2", 0),
                                                   section("S3", "Later", "P1", 1024), section("S9", "Huge", "P9",
                                                                                              std::numeric_limits<std::int64_t>::max() - 5)});
  }

  // The proposal a call answered with, as the pending store holds it once the posting task ran.
  AIChangeProposal proposed(const std::string& id) {
    // The proposal is stored by a task on the loop, so reading the store before the loop is idle
    // could miss it.
    loop.runUntilIdle();
    const auto pending = Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value();
    const auto uuid = Platform::UUID::fromString(id);
    EXPECT_TRUE(uuid.has_value()) << id;
    // The pointer leads into the local copy of the store, so the proposal is returned by value
    // before that copy goes away.
    const auto* found = uuid ? pending.find(*uuid) : nullptr;
    EXPECT_NE(found, nullptr) << id;
    // The fatal ASSERT macros cannot be used in a function that returns a value, so a miss is
    // recorded as a failure and a default proposal is returned.
    return found != nullptr ? *found : AIChangeProposal{};
  }

  // Runs the whole path for one set of arguments, from tool call to answered id to stored
  // proposal, and gives the task the proposal would create.
  ZelCore::TaskDo proposedTask(const std::string& arguments) {
    const CreateTaskOpenAITool tool;
    return *proposed(call(tool, arguments)).afterTask;
  }
};

TEST_F(ChangeToolsTest, AChangeToolAppendsItsBlockThenStoresTheProposalThenSavesOnce) {
  auto thread = AIChatThread::empty();
  // The earlier message shows that the tool appends to the thread: a tool that replaced the thread
  // would leave one message instead of two.
  thread.messages.push_back(AIChatMessage(Platform::UUID(), "earlier", true, FeatureTest::pinnedDate, std::nullopt));
  Platform::Shared(SharedKeys::aiChatThread).set(thread);
  const CreateTaskOpenAITool tool;
  const std::string id = call(tool, R"({"title":"Plant tulips","projectID":"garden"})");
  loop.runUntilIdle();
  const auto stored = Platform::Shared(SharedKeys::aiChatThread).value();
  ASSERT_EQ(stored.messages.size(), 2U);
  EXPECT_EQ(stored.messages[0].text, "earlier");
  // The message, the answer and the pending proposal share one id, which is what links the block
  // in the chat to the stored change.
  EXPECT_EQ(stored.messages[1].id.uuidString(), id);
  EXPECT_FALSE(stored.messages[1].isFromUser);
  EXPECT_THAT(stored.messages[1].text, ::testing::StartsWith("```proposal\n"));
  EXPECT_THAT(stored.messages[1].text, ::testing::HasSubstr(id));
  EXPECT_EQ(proposed(id).kind, AIChangeProposalKind::taskCreate);
  ASSERT_EQ(chatClient->saved.size(), 1U);
  // The single save already holds both messages, so it was asked for after the block was appended
  // and not before.
  EXPECT_EQ(chatClient->saved[0].messages.size(), 2U);
  EXPECT_NE(proposed(id).afterTask->id, id);  // the answer is the proposal's id, never the task's
}

TEST_F(ChangeToolsTest, TwoSavesWhileTheFirstIsOutEndWithTheNewestThread) {
  // Each save takes two seconds, so the later calls ask for theirs while the first is still out.
  chatClient->delay = std::chrono::milliseconds(2000);
  const CreateTaskOpenAITool tool;
  (void)call(tool, R"({"title":"A"})");
  (void)call(tool, R"({"title":"B"})");
  (void)call(tool, R"({"title":"C"})");
  // Ten seconds cover both saves even when they run one after the other, which takes four.
  loop.advance(*clock, std::chrono::seconds(10));
  EXPECT_EQ(chatClient->started, 2);  // the second and third requests fold into one more save
  ASSERT_EQ(chatClient->saved.size(), 2U);
  EXPECT_EQ(chatClient->saved.back().messages.size(), 3U);
  // Folding the saves together must not drop proposals: all three stay pending although only two
  // saves ran.
  EXPECT_EQ(Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value().size(), 3U);
}

TEST_F(ChangeToolsTest, TheProposedTaskTakesItsPlaceAndDefaults) {
  const auto plain = proposedTask(R"({"title":"  Plant tulips ","projectID":"P1"})");
  // A task title keeps its outer spaces, whereas a section title is trimmed.
  EXPECT_EQ(plain.title, "  Plant tulips ");
  EXPECT_EQ(plain.projectID, "P1");
  // With no section given, the project's own id stands in as the section id, and the same holds
  // for the inbox.
  EXPECT_EQ(plain.sectionID, "P1");
  EXPECT_EQ(plain.priority, 1);
  EXPECT_EQ(plain.coins, 1);
  EXPECT_EQ(plain.index, 0);
  EXPECT_FALSE(plain.done);
  EXPECT_FALSE(plain.startDate.has_value());
  EXPECT_EQ(plain.beforeDoneSectionID, "P1");

  struct Case {
    const char* arguments;
    const char* project;
    const char* section;
  };
  // Project titles match in any case, and an unknown or absent project falls back to the inbox. A
  // section title is looked up only inside the chosen project: "Meetings" belongs to P2, so with
  // P1 it is dropped and the task lands in P1 itself.
  const Case cases[] = {
      {R"({"title":"x","projectID":"WORK"})", "P2", "P2"},
      {R"({"title":"x","projectID":"nowhere"})", "inbox", "inbox"},
      {R"({"title":"x"})", "inbox", "inbox"},
      {R"({"title":"x","projectID":"P1","sectionID":"beds"})", "P1", "S1"},
      {R"({"title":"x","projectID":"P1","sectionID":"Meetings"})", "P1", "P1"},
      {R"({"title":"x","projectID":"P1","sectionID":"S2"})", "P2", "S2"},  // another project's section takes its project
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto task = proposedTask(c.arguments);
    EXPECT_EQ(task.projectID, c.project);
    EXPECT_EQ(task.sectionID, c.section);
  }
  const CreateTaskOpenAITool tool;
  // These two names resolve to lists that cannot take new tasks. The capital in "Deleted" shows
  // that the refusal does not depend on the case of the reference.
  for (const char* list : {"completed", "Deleted"}) {
    EXPECT_EQ(failure(tool, std::string(R"({"title":"x","projectID":")") + list + "\"}"),
              "Tasks can only be created in the inbox or a project");
  }
  // Equal arguments still give two tasks with different ids.
  EXPECT_NE(proposedTask(R"({"title":"x"})").id, proposedTask(R"({"title":"x"})").id);
}

TEST_F(ChangeToolsTest, TheProposedTasksScheduleFollowsItsStart) {
  struct Case {
    const char* zone;
    const char* arguments;
    std::optional<const char*> start;
    bool startHasTime;
    std::optional<const char*> end;
  };
  // A date alone means local midnight, so 1 March in Berlin, at UTC+1, is 23:00Z on 28 February,
  // and such a start drops any end. A start with a time gets an end one hour later when the end is
  // absent or only a date, so 09:00 gives 10:00. A full end is kept even when it lies before the
  // start, and an end without a start is dropped.
  const Case cases[] = {
      {"Europe/Berlin", R"({"title":"x","startISO8601":"2025-03-01","endISO8601":"2025-03-02T10:00:00Z"})",
       "2025-02-28T23:00:00Z", false, std::nullopt},
      {"America/New_York", R"({"title":"x","startISO8601":"2025-03-01"})", "2025-03-01T05:00:00Z", false, std::nullopt},
      {"Asia/Tokyo", R"({"title":"x","startISO8601":"2025-03-01"})", "2025-02-28T15:00:00Z", false, std::nullopt},
      {"UTC", R"({"title":"x","startISO8601":"2025-03-01T09:00:00Z"})", "2025-03-01T09:00:00Z", true, "2025-03-01T10:00:00Z"},
      {"UTC", R"({"title":"x","startISO8601":"2025-03-01T09:00:00Z","endISO8601":"2025-03-01"})", "2025-03-01T09:00:00Z", true,
       "2025-03-01T10:00:00Z"},
      {"UTC", R"({"title":"x","startISO8601":"2025-03-01T09:00:00Z","endISO8601":"2025-03-01T08:00:00Z"})",
       "2025-03-01T09:00:00Z", true, "2025-03-01T08:00:00Z"},
      {"UTC", R"({"title":"x","endISO8601":"2025-03-01T08:00:00Z"})", std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The zone must be set before the tool runs, because dates without a time are read in the
    // current zone.
    const ScopedTimeZone zone(c.zone);
    const auto task = proposedTask(c.arguments);
    EXPECT_EQ(task.startDate, c.start ? std::optional(utc(*c.start)) : std::nullopt);
    EXPECT_EQ(task.startDateIncludesTime, c.startHasTime);
    EXPECT_EQ(task.endDate, c.end ? std::optional(utc(*c.end)) : std::nullopt);
    // An end that survives has a time, so the flag follows directly from whether an end is
    // expected.
    EXPECT_EQ(task.endDateIncludesTime, c.end.has_value());
  }
  const ScopedTimeZone berlin("Europe/Berlin");
  // Reminder and deadline need no start. An unreadable deadline is left out and does not fail the
  // call.
  const auto dated = proposedTask(R"({"title":"x","reminderISO8601":"2025-03-01","deadlineISO8601":"soon"})");
  EXPECT_EQ(dated.reminder, utc("2025-02-28T23:00:00Z"));
  EXPECT_EQ(dated.deadline, std::nullopt);
}

TEST_F(ChangeToolsTest, TheProposedSectionGoesAfterItsProjectsLast) {
  const CreateSectionOpenAITool tool;
  struct Case {
    const char* arguments;
    const char* project;
    std::int64_t index;
    const char* color;
    const char* title;
  };
  // The new index is the highest one in the project plus 1024: P1 has 5000 and 1024, which gives
  // 6024, and P2 has 0, which gives 1024. The inbox has no sections and starts at 0 with no
  // colour. Without a colour argument the project's colour is used, and title and colour are both
  // trimmed. P9 is not stored yet, so it falls back to the inbox.
  const Case cases[] = {
      {R"({"title":" Seeds ","projectID":"P1"})", "P1", 6024, "#111111", "Seeds"},
      {R"({"title":"x","projectID":"work","color":"  #00FF00 "})", "P2", 1024, "#00FF00", "x"},
      {R"({"title":"   ","projectID":"inbox"})", "inbox", 0, "", ""},
      {R"({"title":"x","projectID":"P9"})", "inbox", 0, "", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto made = *proposed(call(tool, c.arguments)).afterSection;
    EXPECT_EQ(made.projectID, c.project);
    EXPECT_EQ(made.index, c.index);
    EXPECT_EQ(made.color, c.color);
    EXPECT_EQ(made.title, c.title);
  }
  // Once P9 is stored the same reference resolves to it and S9 counts. Its index is 5 below the
  // maximum, so adding 1024 would overflow.
  Platform::Shared(SharedKeys::allProjects).withLock([](auto& projects) { projects.append(project("P9", "Big")); });
  EXPECT_EQ(proposed(call(tool, R"({"title":"x","projectID":"P9"})")).afterSection->index,
            std::numeric_limits<std::int64_t>::max());  // saturates, never wraps
  EXPECT_EQ(failure(tool, R"({"title":"x","projectID":"Completed"})"), "Sections can only be added to a project or the inbox");
}

TEST_F(ChangeToolsTest, TheProposedEventNeedsAStoredCalendarAndTwoDates) {
  auto readOnly = ZelCore::UserCalendar(ZelCore::AccessRole::reader, "#3", "shared", "Shared", ZelCore::CalendarSource::appleCalendar());
  // This calendar is both hidden and read-only, yet the all-day case below still gets a proposal
  // for it.
  readOnly.isVisible = false;
  Platform::Shared(SharedKeys::allCalendars)
      .set({ZelCore::UserCalendar(ZelCore::AccessRole::owner, "#4", "g-work", "Work",
                                  ZelCore::CalendarSource::googleCalendar("ada@example.com")),
            readOnly});
  const CreateEventOpenAITool tool;
  // The calendar is checked before the dates, so a call with both wrong reports the calendar.
  EXPECT_EQ(failure(tool, R"({"calendarID":"nope","startISO8601":"bad"})"), "Calendar not found");
  // Calendar ids must match exactly, unlike project titles, which match in any case.
  EXPECT_EQ(failure(tool, R"({"calendarID":"G-WORK","startISO8601":"2025-03-01T09:00:00Z","endISO8601":"2025-03-01T10:00:00Z"})"),
            "Calendar not found");
  EXPECT_EQ(failure(tool, R"({"calendarID":"g-work","startISO8601":"2025-03-01T09:00:00Z","endISO8601":"later"})"), "Invalid dates");
  // Both dates are required: a missing end is refused and not filled in as it is for tasks.
  EXPECT_EQ(failure(tool, R"({"calendarID":"g-work","startISO8601":"2025-03-01T09:00:00Z"})"), "Invalid dates");

  // The offset is applied, so 10:00+01:00 becomes 09:00Z, and an end before the start is accepted.
  // "yes" is a string and not a JSON boolean, so the event stays timed.
  const auto event = *proposed(call(tool, R"({"calendarID":"g-work","startISO8601":"2025-03-01T10:00:00+01:00",)"
                                           R"("endISO8601":"2025-03-01T08:00:00.500Z","isAllDay":"yes","location":"Room 1"})"))
                          .afterEvent;
  EXPECT_EQ(event.title, "Untitled");
  EXPECT_EQ(event.startDate, utc("2025-03-01T09:00:00Z"));
  // The fraction must survive parsing. One half is exact in binary, so comparing for equality
  // works here.
  EXPECT_EQ(event.endDate.timeIntervalSinceReferenceDate(), utc("2025-03-01T08:00:00Z").timeIntervalSinceReferenceDate() + 0.5);
  EXPECT_FALSE(event.isAllDay);
  EXPECT_EQ(event.location, "Room 1");
  EXPECT_EQ(event.source, ZelCore::CalendarSource::googleCalendar("ada@example.com"));
  EXPECT_EQ(event.color, "#4");
  EXPECT_NE(event.id, event.eventID);

  const ScopedTimeZone tokyo("Asia/Tokyo");
  // Tokyo is at UTC+9, so each date becomes 15:00Z on the day before. The end date is read as the
  // start of its day, not as its last second.
  const auto holiday = *proposed(call(tool, R"({"title":"Off","calendarID":"shared","startISO8601":"2025-03-01",)"
                                             R"("endISO8601":"2025-03-02","isAllDay":true})"))
                            .afterEvent;
  EXPECT_TRUE(holiday.isAllDay);
  EXPECT_EQ(holiday.startDate, utc("2025-02-28T15:00:00Z"));
  EXPECT_EQ(holiday.endDate, utc("2025-03-01T15:00:00Z"));
  EXPECT_EQ(holiday.source, ZelCore::CalendarSource::appleCalendar());
}

TEST_F(ChangeToolsTest, TheTaskUpdateChangesACopyOfTheStoredTask) {
  // Tags, done and reminder are all filled in, so an update that wipes a field it was not given
  // shows up in the comparison.
  auto stored = ProposalFixtures::task("T1", "Old", "P1", "S1");
  stored.tags = {"a"};
  stored.done = true;
  stored.reminder = utc("2025-01-01T08:00:00Z");
  // The loader is a coroutine, so it takes the id by value to keep it in its own frame. The
  // captured task lives in the lambda, which has to outlive any load still running.
  const UpdateTaskOpenAITool tool([stored](std::string id) -> Platform::Async<std::optional<ZelCore::TaskDo>> {
    if (id == stored.id) co_return stored;
    co_return std::nullopt;
  });
  const auto update = [&](const std::string& arguments) { return proposed(call(tool, arguments)); };

  // Naming the task and nothing else still makes a proposal, with equal before and after values.
  const auto unchanged = update(R"({"taskID":"T1"})");
  EXPECT_EQ(unchanged.kind, AIChangeProposalKind::taskUpdate);
  EXPECT_EQ(unchanged.beforeTask, unchanged.afterTask);
  EXPECT_EQ(failure(tool, R"({"taskID":"T2"})"), "Task not found");
  EXPECT_EQ(failure(tool, "{}"), "Task not found");

  // Each case edits a copy of the stored task into the expected result, so fields it does not
  // touch must stay as they were.
  struct Case {
    const char* arguments;
    std::function<void(ZelCore::TaskDo&)> expect;
  };
  // Values of the wrong JSON type are ignored: one number among the tags leaves the old tags
  // alone. An empty title, empty notes or an empty tag list does clear the field, but an empty
  // reminder keeps the old one. Priority is not limited, and repeated tags stay. A section id wins
  // over a project id, and an empty one lets the project id become the section id.
  const Case cases[] = {
      {R"({"taskID":"T1","title":"","notes":""})", [](ZelCore::TaskDo& t) { t.title = ""; t.notes = ""; }},
      {R"({"taskID":"T1","tags":[]})", [](ZelCore::TaskDo& t) { t.tags = {}; }},
      {R"({"taskID":"T1","tags":["x",1]})", [](ZelCore::TaskDo&) {}},
      {R"({"taskID":"T1","tags":["B","b","B"]})", [](ZelCore::TaskDo& t) { t.tags = {"B", "b", "B"}; }},
      {R"({"taskID":"T1","priority":9})", [](ZelCore::TaskDo& t) { t.priority = 9; }},
      {R"({"taskID":"T1","priority":"9","done":0})", [](ZelCore::TaskDo&) {}},
      {R"({"taskID":"T1","done":false})", [](ZelCore::TaskDo& t) { t.done = false; }},
      {R"({"taskID":"T1","sectionID":"S2","projectID":"P1"})", [](ZelCore::TaskDo& t) { t.sectionID = "S2"; }},
      {R"({"taskID":"T1","sectionID":"","projectID":"P2"})", [](ZelCore::TaskDo& t) { t.sectionID = "P2"; }},
      {R"({"taskID":"T1","projectID":" Completed "})", [](ZelCore::TaskDo& t) { t.sectionID = "completed"; }},
      {R"({"taskID":"T1","reminderISO8601":"","deadlineISO8601":"2025-03-01T09:00:00Z"})",
       [](ZelCore::TaskDo& t) { t.deadline = utc("2025-03-01T09:00:00Z"); }},
      {R"({"taskID":"T1","endISO8601":"2025-03-01T09:00:00Z"})", [](ZelCore::TaskDo&) {}},
      {R"({"taskID":"T1","startISO8601":"2025-03-01","endISO8601":"2025-03-01T09:00:00Z"})",
       [](ZelCore::TaskDo& t) {
         // A start that is only a date clears the end, even though a full end was given.
         t.startDate = utc("2025-03-01T00:00:00Z");
         t.startDateIncludesTime = false;
         t.endDate = std::nullopt;
         t.endDateIncludesTime = false;
       }},
      {R"({"taskID":"T1","startISO8601":"2025-03-01T09:00:00Z","endISO8601":"2025-03-01"})",
       [](ZelCore::TaskDo& t) {
         t.startDate = utc("2025-03-01T09:00:00Z");
         t.startDateIncludesTime = true;
         // The end was only a date, so it becomes the start plus one hour.
         t.endDate = utc("2025-03-01T10:00:00Z");
         t.endDateIncludesTime = true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto expected = stored;
    c.expect(expected);
    const auto proposal = update(c.arguments);
    EXPECT_EQ(proposal.beforeTask, stored);
    EXPECT_EQ(proposal.afterTask, expected);
    // Moving a task changes only its sectionID: projectID stays P1 even when the target is S2 or
    // P2.
    EXPECT_EQ(proposal.afterTask->projectID, "P1");
  }
  // Updates take ids, not titles. "Beds" and "Garden" are both stored titles and are still
  // refused, where creating a task would resolve them.
  EXPECT_EQ(failure(tool, R"({"taskID":"T1","sectionID":"Beds"})"), "Section not found");
  EXPECT_EQ(failure(tool, R"({"taskID":"T1","projectID":"Garden"})"), "Project not found");
}

}  // namespace
}  // namespace Vorna::Testing
