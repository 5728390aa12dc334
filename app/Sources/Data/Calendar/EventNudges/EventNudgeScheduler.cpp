/*
 * Withdraws the pending nudges of one event. It walks the notification centre's pending requests,
 * keeps the identifiers of those that isNudgeOf accepts, and then removes them one by one. The
 * centre is looked up at each call and nothing is kept in between.
 */
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"

#include <vector>

#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

namespace {

bool isNudgeOf(const Platform::NotificationRequest& request, const std::string& eventID) {
  if (!request.identifier.starts_with(EventNudgeScheduler::nudgeIdentifierPrefix)) return false;
  const auto& info = request.content.userInfo;
  if (!info.is_object()) return false;
  // A missing key or a value that is no string counts as no match, so the kind is tested before
  // the text is read.
  const auto found = info.find("eventID");
  return found != info.end() && found->is_string() && found->get<std::string>() == eventID;
}

}  // namespace

Platform::Async<void> EventNudgeScheduler::cancelNudges(std::string eventID) const {
  const auto centre = Platform::Dependency<TaskReminderSchedulerKey>{}();
  // Identifiers are gathered first and removed afterwards, so no removal happens while the pending
  // requests are being walked.
  std::vector<std::string> withdrawn;
  for (const auto& request : centre->pendingRequests()) {
    if (isNudgeOf(request, eventID)) withdrawn.push_back(request.identifier);
  }
  for (auto& identifier : withdrawn) centre->removePending({std::move(identifier)});
  co_return;
}

EventNudgeSchedulerKey::Value EventNudgeSchedulerKey::liveValue() {
  // Holds no state, so each value behaves as the one shared scheduler.
  return std::make_shared<const EventNudgeScheduler>();
}

EventNudgeSchedulerKey::Value EventNudgeSchedulerKey::testValue() { return liveValue(); }

}  // namespace Vorna
