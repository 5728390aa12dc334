/*
 * Runs one planning pass in which a model may schedule follow-up notifications for today and
 * tomorrow through a tool. The pass refreshes the event nudges, stops without consent, counts what
 * is already pending on both days, and stops again when neither day is empty. Otherwise it joins
 * fixed instructions, guidance, user context and the remaining day budget into one message. That
 * message goes to a temporary conversation, which has to be restored before the request and is
 * reset after it, all under one fresh id. The dependency keys at the end expose the pass as a
 * plain callable.
 */
#include "app/Sources/Intelligence/AINotificationScheduler.hpp"

#include <algorithm>
#include <variant>
#include <vector>

#include "app/Sources/Data/AssistantSchedulers/FollowUpSchedulerKey.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Intelligence/AIPromptBuilder.hpp"
#include "app/Sources/Intelligence/FollowUpContextBuilder.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorKey.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/TodayDateString.hpp"
#include "app/Sources/Intelligence/PersonalizedNotificationConsent.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/JsonWriter.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Base/Utf8Repair.hpp"
#include "platform/Concurrency/Asio.hpp"  // before any Qt header
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// Identifiers starting with either prefix count toward the same day totals, so a notification left
// from chat also uses up the planning budget.
constexpr std::string_view followUpPrefix = "ai-followup-";
constexpr std::string_view chatPrefix = "ai-chat-";
// The planning instructions in the header spell out this same name; the two must change together,
// or the model is told to use a tool it isn't offered.
constexpr std::string_view followUpToolName = "createAiNotificationTool";

// The guidance, the context and the day budget, compact and in this order.
std::string envelopeText(const std::string& guidance, const FollowUpContext& context, int today,
                         int tomorrow) {
  // The budget left per day is clamped at zero: with a limit of 3, one pending notification leaves
  // 2, and four pending leave 0 rather than -1.
  const Platform::Json envelope{
      {"guidance", guidance},
      {"context", context.toJson()},
      {"limits",
       {{"perDay", AINotificationScheduler::perDay},
        {"focusDays",
         {{"today", std::max(0, AINotificationScheduler::perDay - today)},
          {"tomorrow", std::max(0, AINotificationScheduler::perDay - tomorrow)}}}}}};
  std::string text;
  try {
    text = Platform::writeJson(envelope);
  } catch (const std::exception&) {
    return {};  // the planning text goes alone
  }
  // Text that isn't valid UTF-8 is replaced whole by an empty JSON object.
  return Platform::isValidUtf8(text) ? text : "{}";
}

std::vector<Platform::ChatMessage> transcriptOf(const AIChatThread& thread) {
  const auto& messages = thread.messages;
  // Keeps the newest messages in their order. With 70 messages and a limit of 50 the copy starts
  // at index 20; with 30 it starts at 0, because the unsigned subtraction would wrap around.
  const auto first = messages.size() > AINotificationScheduler::transcriptCount
                         ? messages.size() - AINotificationScheduler::transcriptCount
                         : 0;
  std::vector<Platform::ChatMessage> transcript;
  for (auto index = first; index < messages.size(); ++index) {
    transcript.push_back({messages[index].isFromUser ? "user" : "assistant", messages[index].text,
                          std::nullopt, std::nullopt, std::nullopt});
  }
  return transcript;
}

}  // namespace

std::shared_ptr<AINotificationScheduler> AINotificationScheduler::shared() {
  static const auto scheduler = std::make_shared<AINotificationScheduler>();
  return scheduler;
}

Platform::Async<void> AINotificationScheduler::planFollowUps() { return onActor(planOnActor()); }

int AINotificationScheduler::countAiNotifications(Platform::Date date) {
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  const auto calendar = Platform::Calendar::current();
  const Platform::Date day = calendar.startOfDay(date);
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  int count = 0;
  for (const auto& request : manager->center()->pendingNotificationRequests()) {
    if (!request.identifier.starts_with(followUpPrefix) && !request.identifier.starts_with(chatPrefix))
      continue;
    if (!request.trigger)
      continue;
    // Requests without a trigger were skipped above, and `get_if` yields null for a trigger of
    // another kind, so only calendar triggers are counted.
    const auto* trigger = std::get_if<Platform::CalendarNotificationTrigger>(&*request.trigger);
    if (trigger == nullptr)
      continue;
    // Only the next firing after the present moment is compared, so one request adds to one day at
    // most.
    const auto next = trigger->nextTriggerDate(now, calendar);
    if (next && calendar.isDateInSameDayAs(*next, day))
      ++count;
  }
  return count;
}

Platform::Async<void> AINotificationScheduler::planOnActor() {
  {
    // The nudges are refreshed before consent is checked, so this step also happens on runs that
    // then stop.
    auto refreshing = Platform::Dependency<EventNudgeSchedulerKey>{}()->refreshNudges();
    co_await std::move(refreshing);
  }
  // The context holds four days of tasks, events, chat and memory, sent to the remote service:
  // only with the user's consent and notifications allowed.
  {
    auto asking = personalizedNotificationsAllowed();
    if (!(co_await std::move(asking)))
      co_return;
  }

  const auto calendar = Platform::Calendar::current();
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const Platform::Date today = calendar.startOfDay(now);
  // Adding a calendar day reaches the next midnight even when a clock change makes the day 23 or
  // 25 hours long; the fixed 86400 seconds serve only if the calendar gives no date.
  const Platform::Date tomorrow =
      calendar.dateByAdding(Platform::Calendar::Component::day, 1, today).value_or(today.addingTimeInterval(86400));
  const int todayCount = countAiNotifications(today);
  const int tomorrowCount = countAiNotifications(tomorrow);
  // One empty day is enough to go on. With 2 pending today and none tomorrow, the run continues
  // and the message offers 1 more for today and 3 for tomorrow.
  if (todayCount > 0 && tomorrowCount > 0)
    co_return;

  auto building = FollowUpContextBuilder::buildOnce(contextLimit);
  const FollowUpContext context = co_await std::move(building);
  const std::string guidance =
      AIPromptBuilder::notificationModePrompt(todayDateString(now), Platform::TimeZone::current().identifier());
  std::string message(followUpPlanningInstructions);
  // The envelope must follow directly, since the instructions end by announcing the context JSON.
  message += envelopeText(guidance, context, todayCount, tomorrowCount);

  // A conversation of its own: the chat's transcript is never replaced, so a chat answer in flight
  // keeps its own, and the planning exchange does not join what later chat requests send.
  const auto thread = Platform::Shared(SharedKeys::aiChatThread).value();
  const auto executor = Platform::Dependency<OpenAIToolExecutorKey>{}();
  // Restore, respond and reset must all use this id, as it ties the seeded transcript to the
  // request and to the cleanup.
  const Platform::UUID conversation = Platform::Dependency<Platform::UUIDKey>{}()();
  {
    auto restoring = executor->restoreSession(conversation, transcriptOf(thread), thread.summary,
                                              OpenAIToolExecutor::SessionUse::oneRun);
    co_await std::move(restoring);
  }
  try {
    auto answering =
        executor->respond(conversation, std::move(message), OpenAIToolExecutor::ToolNames{std::string(followUpToolName)});
    (void)co_await std::move(answering);  // the notifications the tool added are the result
  } catch (const Platform::CancellationError&) {
    // Cancellation reaches the caller, while other standard exceptions end in the next handler; a
    // broader handler placed first could swallow it.
    throw;
  } catch (const std::exception&) {
    // Dropped: what the tool added before the failure stays, and the next run plans again.
  }
  auto resetting = executor->resetSession(conversation);
  co_await std::move(resetting);
}

FollowUpSchedulerKey::Value FollowUpSchedulerKey::liveValue() {
  // The shared scheduler is looked up when the callable runs, so merely obtaining the value
  // doesn't create it.
  return [] { return AINotificationScheduler::shared()->planFollowUps(); };
}

FollowUpSchedulerKey::Value FollowUpSchedulerKey::testValue() {
  return []() -> Platform::Async<void> { co_return; };
}

}  // namespace Vorna
