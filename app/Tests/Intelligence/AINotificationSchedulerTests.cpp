/*
 * Runs AINotificationScheduler::planFollowUps with a fixed clock, a recording notification center
 * and a scripted completions server, then checks what was sent and what was scheduled. The fixture
 * installs its dependencies process-wide, and the tests set preferences, pending notifications and
 * server replies before calling plan(). Results are read back from the server's recorded requests,
 * the center's pending list, the executor's transcripts and the nudge counter. Server replies have
 * to be in place before plan(), which runs the whole planning to its end.
 */
#include "app/Tests/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIExecutorTestSupport.hpp"

#include <gmock/gmock.h>

#include <tuple>

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Intelligence/AINotificationScheduler.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorKey.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateAiNotificationOpenAITool.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Tests/Intelligence/SchedulerTestSupport.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Notifications/RecordingNotificationPresenter.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using Platform::Date;
using Platform::Json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Stands in for the nudge scheduler and counts its calls, so a test can tell that a run refreshed
// the nudges even when it sent nothing to the model. The counter is mutable because the overridden
// method is const.
struct PlannerNudges final : EventNudgeScheduler {
  Platform::Async<void> refreshNudges() const override {
    ++refreshes;
    co_return;
  }
  mutable int refreshes = 0;
};

// The text must be a valid ISO 8601 date, as the parse result is dereferenced without a check.
Date isoDate(const char* text) { return *Platform::ISO8601DateFormatter().date(text); }

const Date plannerNow = isoDate("2025-03-10T12:00:00Z");  // a Monday
// The fixture's UUID generator returns this same value on each call, so a test knows in advance
// under which id to look for the planner's transcript and summary.
const auto conversationID = *Platform::UUID::fromString("11111111-2222-3333-4444-555555555555");

class AINotificationSchedulerTest : public Testing::OpenAIExecutorTest {
 protected:
  AINotificationSchedulerTest() {
    // UTC keeps "today" and "tomorrow" independent of the zone of the machine running the tests,
    // since the dates below are written with a Z.
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc());
    center = Testing::recordingCenter(plannerNow, clock);
    manager = NotificationManager::make(center);
    Testing::pinSchedulerDependencies(plannerNow, manager);
    // Read after the pinning above, so that writing the values back keeps what was pinned. The
    // scheduler member is built before this constructor body runs, so the tests count on it
    // finding these values when plan() is called.
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::UUIDKey>(Platform::UUIDGenerator([] { return conversationID; }));
    values.set<EventNudgeSchedulerKey>(nudges);
    values.set<OpenAIToolExecutorKey>(executor);
    Platform::DependencyValues::setProcessDefault(values);
    // Permission and the preference below are both granted here; a test that needs a run to stop
    // takes one of them away again.
    run(center->requestAuthorization({.alert = true, .sound = true, .badge = true}));
    Platform::Shared(SharedKeys::personalizedNotifications).set(true);
  }

  void plan() { run(scheduler.planFollowUps()); }

  // Adds a request straight to the center, without the scheduler. With calendarTrigger false the
  // date becomes a delay from plannerNow: 18:00 on the same day gives 21600 seconds. Such a date
  // must therefore lie after plannerNow.
  void pending(std::string identifier, Date fire, bool calendarTrigger = true) {
    Platform::NotificationRequest request;
    request.identifier = std::move(identifier);
    request.content.title = "Pending";
    if (calendarTrigger) {
      request.trigger = Platform::CalendarNotificationTrigger::matching(fire, Platform::Calendar::current());
    } else {
      request.trigger = Platform::TimeIntervalNotificationTrigger{.timeInterval = fire.timeIntervalSince(plannerNow)};
    }
    center->add(std::move(request));
  }

  // The request that carries the planning message, that message and the JSON after its planning
  // text.
  std::tuple<Json, std::string, Json> planningRequest() {
    // The planning message is recognised by being the last message of a request and starting with
    // the fixed instructions; what follows that prefix must be pure JSON. A run with a tool call
    // also sends a request ending in the tool's result, which this search passes over. If nothing
    // matches, the test is marked failed and empty values are returned.
    for (const auto& body : server.completionBodies()) {
      const std::string text = body["messages"].back()["content"].get<std::string>();
      if (text.starts_with(AINotificationScheduler::followUpPlanningInstructions)) {
        return {body, text, Json::parse(text.substr(AINotificationScheduler::followUpPlanningInstructions.size()))};
      }
    }
    ADD_FAILURE() << "no planning request";
    return {};
  }

  std::shared_ptr<PlannerNudges> nudges = std::make_shared<PlannerNudges>();
  std::shared_ptr<OpenAIToolExecutor> executor = makeExecutor(
      {{"createAiNotificationTool", std::make_shared<CreateAiNotificationOpenAITool>()},
       {"echoTool", std::make_shared<Testing::ScriptedTool>("echoTool", Testing::echo)}});
  std::shared_ptr<Platform::UserNotificationCenter> center;
  std::shared_ptr<NotificationManager> manager;
  AINotificationScheduler scheduler;
};

// Expected budgets are three per day less the assistant's pending notifications for that day. Four
// tomorrow would give minus one and is held at zero, while today keeps its three. With one on both
// days the run ends before the model is asked, although two would remain on each.
TEST_F(AINotificationSchedulerTest, TheBudgetCountsTheAssistantsPendingNotificationsOfEachDay) {
  const Date today = isoDate("2025-03-10T18:00:00Z");
  const Date tomorrow = isoDate("2025-03-11T10:00:00Z");
  const Date later = isoDate("2025-03-12T10:00:00Z");
  struct Pending {
    std::string identifier;
    Date fire;
    bool calendar = true;
  };
  struct Case {
    const char* name;
    std::vector<Pending> pending;
    std::optional<std::pair<int, int>> focusDays;  // none: the run stops before the model
  };
  const std::vector<Case> cases = {
      {"nothing pending", {}, std::pair{3, 3}},
      {"one each", {{"ai-followup-a", today}, {"ai-chat-b", tomorrow}}, std::nullopt},
      {"four tomorrow",
       {{"ai-followup-1", tomorrow}, {"ai-followup-2", tomorrow}, {"ai-chat-3", tomorrow}, {"ai-followup-4", tomorrow}},
       std::pair{3, 0}},
      {"not counted",
       {{"ai-followup-interval", today, false},
        {"ai-followup-later", later},
        {"morningOverview_3", tomorrow},
        {"ai-event-nudge-E-1", today},
        {"ai-followup-today", today}},
       std::pair{2, 3}},
  };
  // Runs through the cases without being reset, because the nudges object is shared by them; the
  // nudges are refreshed even in the case that stops early.
  int refreshes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The center and the server outlive a case, so leftovers of the previous one would distort
    // both the budget and the request count.
    Testing::clearPending(*center);
    server.http().clearRequests();
    for (const auto& each : c.pending)
      pending(each.identifier, each.fire, each.calendar);
    server.replyText("done");
    plan();
    EXPECT_EQ(nudges->refreshes, ++refreshes);
    if (!c.focusDays) {
      EXPECT_EQ(server.completionCount(), 0U);
      server.http().clearRequests();
      continue;
    }
    ASSERT_EQ(server.completionCount(), 1U);
    const auto [body, text, envelope] = planningRequest();
    EXPECT_EQ(envelope["limits"], (Json{{"perDay", 3},
                                         {"focusDays", {{"today", c.focusDays->first},
                                                        {"tomorrow", c.focusDays->second}}}}));
  }
}

TEST_F(AINotificationSchedulerTest, TheModelPlansInAConversationOfItsOwnWithOnlyTheFollowUpTool) {
  std::vector<AIChatMessage> messages;
  for (int index = 0; index < 120; ++index) {
    // Even indexes are the user's, odd ones the assistant's, one second apart from an hour before
    // plannerNow. With 120 messages the last 50 run from m70, a user message, to m119, an
    // assistant one.
    messages.emplace_back(Platform::UUID::zero(), "m" + std::to_string(index), index % 2 == 0,
                          plannerNow.addingTimeInterval(-3600 + index), std::nullopt);
  }
  const AIChatThread thread(*Platform::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF"), messages,
                            std::string("We talked about the exam."), plannerNow, plannerNow);
  Platform::Shared(SharedKeys::aiChatThread).set(thread);
  // Gives the user's chat a live session of its own, whose transcript is compared after the run to
  // show that planning did not touch it.
  run(executor->restoreSession(thread.id, conversation(4), std::nullopt));
  const auto chatBefore = run(executor->transcript(thread.id));

  // The planner's conversation is reset after the run: its 50 restored messages are never
  // condensed and no memory is drawn from them. The model schedules one.
  server.setResponder([](const Json& body, const Platform::RecordedRequest&) {
    // A request without tools gets a plain answer, so an unwanted summary request would complete
    // and show up in the count at the end. The check for a tool result has to precede the tool
    // call below, or the model would ask for the tool again after its result.
    if (!body.contains("tools"))
      return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("Summary."));
    if (body["messages"].back()["role"] == "tool")
      return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("Scheduled."));
    return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::callsBody(
        {{"c1", "createAiNotificationTool",
          R"({"title":"Exam done","body":"Well done on the exam.","deliverAtISO8601":"2025-03-10T15:00:00Z"})"}}));
  });
  plan();

  const auto [body, text, envelope] = planningRequest();
  ASSERT_EQ(body["tools"].size(), 1U);
  EXPECT_EQ(body["tools"][0]["function"]["name"], "createAiNotificationTool");
  EXPECT_THAT(text, StartsWith("You are planning up to two short follow-up notifications for the user.\n"));
  EXPECT_THAT(text, HasSubstr("Context JSON (guidance, limits, user context):\n{\"guidance\":"));
  // "context" sorts before "guidance", so this holds only while the JSON type keeps the order of
  // insertion.
  EXPECT_EQ(envelope.begin().key(), "guidance");
  EXPECT_THAT(envelope["guidance"].get<std::string>(), HasSubstr("2025-03-10"));
  EXPECT_EQ(envelope["context"]["recentChatSummary"], "We talked about the exam.");
  // The thread's last 50 messages, oldest first, before the planning message.
  std::vector<std::string> sent;
  for (const auto& message : body["messages"]) {
    const auto content = message["content"].get<std::string>();
    // Picks out the numbered messages by length: "m119" has four characters, while the planning
    // message is far longer.
    if (content.size() <= 4 && content.starts_with("m"))
      sent.push_back(message["role"].get<std::string>() + ":" + content);
  }
  ASSERT_EQ(sent.size(), 50U);
  EXPECT_EQ(sent.front(), "user:m70");
  EXPECT_EQ(sent.back(), "assistant:m119");

  std::vector<std::string> followUps;
  // The tool call asked for 15:00, three hours after plannerNow; its title turning up here shows
  // that the call reached the notification center.
  for (const auto& request : center->pendingNotificationRequests()) {
    if (request.identifier.starts_with("ai-followup-"))
      followUps.push_back(request.content.title);
  }
  EXPECT_EQ(followUps, std::vector<std::string>{"Exam done"});
  // The chat keeps its conversation, and the planner's is gone.
  EXPECT_EQ(run(executor->transcript(thread.id)), chatBefore);
  EXPECT_TRUE(run(executor->transcript(conversationID)).empty());
  EXPECT_EQ(run(executor->summary(conversationID)), std::nullopt);
  EXPECT_EQ(Platform::Shared(SharedKeys::aiChatThread).value(), thread);
  // The planning request and the one with the tool's result: no summary or memory request.
  EXPECT_EQ(server.completionCount(), 2U);
  for (const auto& sentBody : server.completionBodies()) {
    EXPECT_TRUE(sentBody.contains("tools") && !sentBody["tools"].empty())
        << "a summary or memory request: " << sentBody.dump().substr(0, 300);
  }
  EXPECT_TRUE(memoryClient->saved.empty()) << "the memory's cloud copy rewritten";
}

// Takes away one condition at a time: first the preference with permission granted, then the
// permission with the preference on. Both runs still refresh the nudges, hence the count of one
// and then two.
TEST_F(AINotificationSchedulerTest, WithoutConsentOrPermissionNothingLeavesTheComputer) {
  Platform::Shared(SharedKeys::personalizedNotifications).set(false);
  plan();
  EXPECT_EQ(nudges->refreshes, 1);
  EXPECT_EQ(server.completionCount(), 0U);

  Platform::Shared(SharedKeys::personalizedNotifications).set(true);
  auto values = Platform::DependencyValues::processDefault();
  values.set<NotificationManagerProvider>(NotificationManagerProvider::testValue());  // never asked
  Platform::DependencyValues::setProcessDefault(values);
  plan();
  EXPECT_EQ(nudges->refreshes, 2);
  EXPECT_EQ(server.completionCount(), 0U);
}

// A 503 must end the run quietly: one request with no retry, the stored chat thread unchanged, and
// no transcript left under the planner's id.
TEST_F(AINotificationSchedulerTest, AFailedModelCallIsDroppedAndTheThreadFileStaysAsItWas) {
  const AIChatThread thread = Platform::Shared(SharedKeys::aiChatThread).value();
  server.reply(Platform::TestResponse::withStatus(503));
  plan();
  EXPECT_EQ(server.completionCount(), 1U);
  EXPECT_EQ(Platform::Shared(SharedKeys::aiChatThread).value(), thread);
  EXPECT_TRUE(run(executor->transcript(conversationID)).empty());
}

}  // namespace
}  // namespace Vorna
