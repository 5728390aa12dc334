/*
 * Gives each planned morning overview a notification with a fixed text, then swaps in
 * model-written texts for the nearest ones. personalizeOnActor adds the fixed texts before its
 * first wait, so a slow or failed reply still leaves something pending. It then builds the context
 * once and asks for one text at a time. The marks it stores in a request's userInfo are what the
 * check for an already written overview reads on a later run, so keys and date format must match
 * on both sides. The dependency values at the end connect the shared scheduler to its callers.
 */
#include "app/Sources/Intelligence/MorningOverviewPersonalizationScheduler.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <variant>

#include "app/Sources/Data/AssistantSchedulers/MorningOverviewSchedulerKey.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Intelligence/AIPromptBuilder.hpp"
#include "app/Sources/Intelligence/FollowUpContextBuilder.hpp"
#include "app/Sources/Intelligence/MorningOverviewNotificationTextParser.hpp"
#include "app/Sources/Intelligence/MorningOverviewPrompt.hpp"
#include "app/Sources/Intelligence/OnDeviceModelRequest.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/Asio.hpp"  // before any Qt header
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

const Platform::Logger& logger() {
  static const Platform::Logger instance("AINotifications");
  return instance;
}

// Works in either direction and excludes the limit: against 09:00:00, 08:59:30 matches and
// 08:59:00, exactly 60 seconds off, does not.
bool withinAMinute(Platform::Date a, Platform::Date b) {
  return std::abs(a.timeIntervalSince(b)) < 60.0;
}

// The tomorrow or day-after slice on the item's day, else none.
const FollowUpContext::DaySlice* sliceFor(const FollowUpContext& context, Platform::Date date,
                                          const Platform::Calendar& calendar) {
  // Either slice may be absent, and an item on any other day gets null, which the caller skips.
  // The pointer leads into `context`, which must outlive it.
  for (const auto* slice : {&context.tomorrow, &context.dayAfterTomorrow}) {
    if (*slice && calendar.isDateInSameDayAs(date, (*slice)->date))
      return &**slice;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<MorningOverviewPersonalizationScheduler> MorningOverviewPersonalizationScheduler::shared() {
  static const auto scheduler = std::make_shared<MorningOverviewPersonalizationScheduler>();
  return scheduler;
}

Platform::Async<void> MorningOverviewPersonalizationScheduler::personalizeUpcoming() {
  return onActor(personalizeOnActor());
}

Platform::Async<void> MorningOverviewPersonalizationScheduler::ensureMorningOverviewScheduledIfMissing(
    std::vector<PlanItem> plan) {
  // The lambda owns the plan, so the work does not depend on the caller's vector still existing
  // when it runs.
  return onActor([plan = std::move(plan)] { addFallbacks(plan); });
}

// Goes by identifier alone, so a pending request is left untouched whether its text is fixed or
// written.
void MorningOverviewPersonalizationScheduler::addFallbacks(const std::vector<PlanItem>& plan) {
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  std::set<std::string> pending;
  for (const auto& request : manager->center()->pendingNotificationRequests())
    pending.insert(request.identifier);
  for (const auto& item : plan) {
    if (pending.contains(item.identifier))
      continue;
    // The empty userInfo matters: without the mark, the later check does not take this request for
    // a written one, and personalization may replace it.
    manager->scheduleNotification(item.identifier, item.fallbackTitle, item.fallbackBody, item.date,
                                  Platform::Json::object(),
                                  Platform::NotificationInterruptionLevel::active);
  }
}

// True only for a pending request that carries the mark and is meant for the expected date. The
// mark alone is not enough, as the same identifier may be pending with a text written for another
// day.
bool MorningOverviewPersonalizationScheduler::isPersonalizedMorningOverviewAlreadyScheduled(
    const std::string& identifier, Platform::Date expectedTriggerDate) {
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  const auto requests = manager->center()->pendingNotificationRequests();
  const auto found = std::ranges::find(requests, identifier, &Platform::NotificationRequest::identifier);
  if (found == requests.end())
    return false;
  const auto& info = found->content.userInfo;
  if (!info.is_object())
    return false;
  // The type is tested before the value is read; a missing mark, or one that is not a boolean,
  // counts as not written.
  const auto marked = info.find("aiMorningOverview");
  if (marked == info.end() || !marked->is_boolean() || !marked->get<bool>())
    return false;
  // A readable stored date settles the answer either way. Only when it is missing or does not
  // parse does the trigger's next firing time stand in for it.
  if (const auto forDate = info.find("aiMorningOverviewForDate");
      forDate != info.end() && forDate->is_string()) {
    if (const auto date = Platform::ISO8601DateFormatter().date(forDate->get<std::string>()))
      return withinAMinute(*date, expectedTriggerDate);
  }
  if (found->trigger) {
    if (const auto* trigger = std::get_if<Platform::CalendarNotificationTrigger>(&*found->trigger)) {
      const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
      if (const auto next = trigger->nextTriggerDate(now, Platform::Calendar::current()))
        return withinAMinute(*next, expectedTriggerDate);
    }
  }
  // Marked, but with no date to compare: counted as not written, so the text is asked for again.
  return false;
}

// The parameters are taken by value because the coroutine must own them across its wait. A
// failure, no reply and a reply in another form all end as nullopt, so the caller has a single
// case to handle; only the failure is logged here.
Platform::Async<std::optional<MorningOverviewNotificationText>> MorningOverviewPersonalizationScheduler::requestText(
    FollowUpContext::DaySlice slice, std::string timeZoneIdentifier) {
  auto asking = askOnDeviceModel(AIPromptBuilder::assistantPersona(),
                                 MorningOverviewPrompt::prompt(slice, timeZoneIdentifier), textTimeoutSeconds);
  const auto answer = co_await std::move(asking);
  if (answer.failure) {
    logger().error("Morning overview personalization failed: {}", Platform::priv(*answer.failure));
    co_return std::nullopt;
  }
  if (!answer.reply)
    co_return std::nullopt;  // no model on this computer: the fixed text stays, nothing logged
  co_return MorningOverviewNotificationTextParser::parse(*answer.reply);
}

Platform::Async<void> MorningOverviewPersonalizationScheduler::personalizeOnActor() {
  if (!Platform::Shared(SharedKeys::morningOverview).value())
    co_return;
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const auto calendar = Platform::Calendar::current();
  const auto plan = RetentionNotificationManager::morningOverviewPlan(now, calendar);
  std::vector<PlanItem> targets;
  std::ranges::copy_if(plan, std::back_inserter(targets), &PlanItem::shouldAttemptPersonalization);
  // Sorting has to come before the cut, so that the nearest items survive: targets on Wednesday,
  // Monday and Tuesday of one week become Monday and Tuesday.
  std::ranges::stable_sort(targets, [](const PlanItem& a, const PlanItem& b) { return a.date < b.date; });
  if (targets.size() > personalizedCount)
    targets.resize(personalizedCount);
  if (targets.empty())
    co_return;

  // Covers the whole plan and not just the targets, and runs before the first wait, so leaving
  // early further down costs no notification.
  addFallbacks(plan);
  auto building = FollowUpContextBuilder::buildOnce(contextLimit);
  // Held as a local for the rest of the run, because the slices used in the loop point into it.
  const FollowUpContext context = co_await std::move(building);
  // The user may switch the overview off during any wait: it is read again after each.
  const auto switchedOn = [] { return Platform::Shared(SharedKeys::morningOverview).value(); };
  if (!switchedOn())
    co_return;
  const std::string timeZoneIdentifier = Platform::TimeZone::current().identifier();
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();

  for (const auto& item : targets) {
    const auto* slice = sliceFor(context, item.date, calendar);
    if (slice == nullptr)
      continue;
    // Asked before the model is, so a repeated run spends no request on an overview that is
    // already written.
    if (isPersonalizedMorningOverviewAlreadyScheduled(item.identifier, item.date))
      continue;
    auto writing = requestText(*slice, timeZoneIdentifier);
    // Requests run one after another, each with its own limit of 25 seconds, so two targets can
    // take about 50 seconds.
    const auto text = co_await std::move(writing);
    if (!switchedOn())
      co_return;
    if (!text)
      continue;  // the fixed text stays
    // Removed only now that a text came, so a weekday is never left without its overview.
    manager->center()->removePendingNotificationRequests({item.identifier});
    // Follows the removal with no wait in between. The stored date is the item's own, so a later
    // run expecting the same time finds a match and skips the item.
    manager->scheduleNotification(
        item.identifier, text->title, text->body, item.date,
        Platform::Json{{"aiMorningOverview", true},
                       {"aiMorningOverviewForDate", Platform::ISO8601DateFormatter().string(item.date)}},
        Platform::NotificationInterruptionLevel::active);
  }
}

// The scheduler is fetched inside the lambda, so it is first made when the value is called, not
// when it is looked up.
MorningOverviewSchedulerKey::Value MorningOverviewSchedulerKey::liveValue() {
  return [] { return MorningOverviewPersonalizationScheduler::shared()->personalizeUpcoming(); };
}

// Finishes at once without touching the notification centre or the model.
MorningOverviewSchedulerKey::Value MorningOverviewSchedulerKey::testValue() {
  return []() -> Platform::Async<void> { co_return; };
}

}  // namespace Vorna
