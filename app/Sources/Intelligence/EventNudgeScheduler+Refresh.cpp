// The refresh of the nudges lives with the assistant's other schedulers: it needs the follow-up
// context, the selection and the language model, which the calendar's own header must not see.
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/EventNudgePrompt.hpp"
#include "app/Sources/Intelligence/EventNudgeSelection.hpp"
#include "app/Sources/Intelligence/EventNudgeTextParser.hpp"
#include "app/Sources/Intelligence/FollowUpContextBuilder.hpp"
#include "app/Sources/Intelligence/OnDeviceModelRequest.hpp"
#include "app/Sources/Intelligence/PersonalizedNotificationConsent.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Base/Calendar.hpp"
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

// Swaps the ordinary reminders of a few chosen events for notifications worded by the on-device
// model. refreshNudges picks the candidates, prunes what is already pending, then takes the
// candidates one at a time: withdraw the event's old nudge, ask for a text, remove the ordinary
// reminder, add the new request. The kept list follows what is withdrawn and added in that loop.
// What is pending is read back from the notification centre, through each request's trigger and
// userInfo, not from a store of its own. If an event ends up without its nudge, the ordinary
// reminders are scheduled again at the end.
struct PendingEventNudge {
  std::string identifier;
  std::string eventID;
  Platform::Date fireDate;
};

const Platform::Logger& logger() {
  static const Platform::Logger instance("AINotifications");
  return instance;
}

// Gives nothing when the calendar trigger, its next firing or a string eventID is missing;
// prunePendingNudges takes that as a reason to remove the request.
std::optional<PendingEventNudge> parsePendingNudge(const Platform::NotificationRequest& request,
                                                   Platform::Date now,
                                                   const Platform::Calendar& calendar) {
  if (!request.trigger)
    return std::nullopt;
  const auto* trigger = std::get_if<Platform::CalendarNotificationTrigger>(&*request.trigger);
  if (trigger == nullptr)
    return std::nullopt;  // a time-interval trigger is no calendar trigger
  // The next firing strictly after a moment just before now, so a nudge due this very second reads.
  const auto next = trigger->nextTriggerDate(now.addingTimeInterval(-1), calendar);
  if (!next)
    return std::nullopt;
  const auto& info = request.content.userInfo;
  if (!info.is_object())
    return std::nullopt;
  // nudgeRequest writes this key, so the two must change together. The ID cannot be recovered from
  // the identifier, where other characters have become "_".
  const auto found = info.find("eventID");
  if (found == info.end() || !found->is_string())
    return std::nullopt;
  return PendingEventNudge{request.identifier, found->get<std::string>(), *next};
}

// Keeps the readable nudges of confirmed events that have not fired; removes the rest, one call
// each.
std::vector<PendingEventNudge> prunePendingNudges(Platform::UserNotificationCenter& centre,
                                                  Platform::Date now,
                                                  const Platform::Calendar& calendar) {
  const auto events = Platform::Shared(SharedKeys::allEvents).value();
  std::set<std::string> confirmed;
  for (const auto& event : events) {
    if (event.status == ZelCore::EventStatus::confirmed)
      confirmed.insert(event.eventID);
  }
  std::vector<PendingEventNudge> kept;
  for (const auto& request : centre.pendingNotificationRequests()) {
    // Requests without the nudge prefix belong to others, ordinary reminders among them, and stay
    // untouched.
    if (!request.identifier.starts_with(EventNudgeScheduler::nudgeIdentifierPrefix))
      continue;
    const auto nudge = parsePendingNudge(request, now, calendar);
    // An empty event list says nothing about any event's status, so no nudge is dropped for being
    // unconfirmed then. Parsing looks from one second before now, so the last test still matters:
    // at 12:00:00.5 a nudge for 12:00:00 is read, found to be past and removed.
    const bool keep =
        nudge && (events.empty() || confirmed.contains(nudge->eventID)) && !(nudge->fireDate < now);
    if (keep) {
      kept.push_back(*nudge);
    } else {
      centre.removePendingNotificationRequests({request.identifier});
    }
  }
  return kept;
}

// The parameters are references and a coroutine does not copy what they refer to, so the caller
// must keep the event and the time zone string alive until the result is awaited. A failure, no
// reply and an unreadable reply all come back as nothing; only the failure is logged here.
Platform::Async<std::optional<EventNudgeText>> requestText(const EventSearchHit& event,
                                                           const std::string& timeZoneIdentifier) {
  auto asking = askOnDeviceModel(EventNudgePrompt::nudgeInstructions(),
                                 EventNudgePrompt::nudgePrompt(event, timeZoneIdentifier),
                                 EventNudgeScheduler::textTimeoutSeconds);
  const auto answer = co_await std::move(asking);
  if (answer.failure) {
    logger().error("Event nudge text generation failed: {}", Platform::priv(*answer.failure));
    co_return std::nullopt;
  }
  if (!answer.reply)
    co_return std::nullopt;  // no model on this computer
  co_return EventNudgeTextParser::parse(*answer.reply);
}

Platform::NotificationRequest nudgeRequest(const EventNudgeCandidate& candidate,
                                           const EventNudgeText& text,
                                           const Platform::Calendar& calendar) {
  Platform::NotificationRequest request;
  request.identifier =
      EventNudgeScheduler::nudgeIdentifier(candidate.event.eventID, candidate.fireDate);
  request.content.title = text.title;
  request.content.body = text.body;
  request.content.sound = Platform::NotificationSound::defaultSound();
  request.content.badge = 1;
  request.content.interruptionLevel = Platform::NotificationInterruptionLevel::timeSensitive;
  request.content.userInfo =
      Platform::Json{{"aiEventNudge", true}, {"eventID", candidate.event.eventID}};
  request.trigger =
      Platform::CalendarNotificationTrigger::matching(candidate.fireDate, calendar, false);
  return request;
}

}  // namespace

// Maps an event and a fire time to a repeatable name, so the same pair gives the same identifier
// on every run. "a b/é" at 1700000000.9 becomes the prefix plus "a_b__-1700000000": é is two bytes
// in UTF-8, and only the first yields a "_".
std::string EventNudgeScheduler::nudgeIdentifier(std::string_view eventID,
                                                 Platform::Date fireDate) {
  std::string cleaned;
  for (const char c : eventID) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    // Every byte of a character outside the set would be one "_" each; a character is one "_".
    if (kept) {
      cleaned.push_back(c);
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      cleaned.push_back('_');
    }
  }
  // The fraction is cut off, so two fire times within the same second share an identifier.
  const auto seconds = static_cast<long long>(std::trunc(fireDate.timeIntervalSince1970()));
  return std::string(nudgeIdentifierPrefix) + cleaned + "-" + std::to_string(seconds);
}

Platform::Async<void> EventNudgeScheduler::refreshNudges() const {
  {
    auto asking = personalizedNotificationsAllowed();
    if (!(co_await std::move(asking)))
      co_return;
  }
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();

  // Read once, so that selection and pruning judge by the same instant even though building the
  // context in between takes time.
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const auto calendar = Platform::Calendar::current();
  auto building = FollowUpContextBuilder::buildOnce(50);
  const FollowUpContext context = co_await std::move(building);
  // The first default sets the lead time here and names the reminder removed further down, so a
  // nudge fires when the reminder it replaces would have.
  const auto defaults = Platform::Shared(SharedKeys::defaultEventNotifications).value();
  const EventNudgeSelection::SelectionConfig config{.leadTime =
                                                        EventNudgeSelection::leadTime(defaults)};
  const auto candidates = EventNudgeSelection::selectCandidates(context, now, calendar, config);
  if (candidates.empty())
    co_return;

  const auto& centre = manager->center();
  auto kept = prunePendingNudges(*centre, now, calendar);
  // Kept nudges count towards the daily maximum, by the day they fire and not the day their event
  // starts.
  std::map<Platform::Date, int> counts;
  for (const auto& nudge : kept)
    ++counts[calendar.startOfDay(nudge.fireDate)];
  const std::string timeZoneIdentifier = Platform::TimeZone::current().identifier();

  // Events whose nudge was withdrawn and not replaced, and whether an addition failed: their
  // ordinary reminders are brought back at the end.
  std::set<std::string> withoutNudge;
  // Shared and atomic, so a completion callback can set it from another thread or after this
  // coroutine has ended.
  const auto additionFailed = std::make_shared<std::atomic<bool>>(false);
  for (const auto& candidate : candidates) {
    const auto& eventID = candidate.event.eventID;
    const auto day = calendar.startOfDay(candidate.fireDate);
    // Tested before anything is withdrawn, so on a full day an event keeps the nudge it already
    // has.
    if (counts[day] >= maxNudgesPerDay)
      continue;
    // A nudge less than a minute off is left as it is, which saves a model call: an event moved by
    // 30 seconds keeps its nudge, one moved by 60 gets a new one.
    const bool alreadyPending = std::ranges::any_of(kept, [&](const PendingEventNudge& nudge) {
      return nudge.eventID == eventID &&
             std::abs(nudge.fireDate.timeIntervalSinceReferenceDate() -
                      candidate.fireDate.timeIntervalSinceReferenceDate()) < 60.0;
    });
    if (alreadyPending)
      continue;
    // Two eventIDs that clean alike and fire in the same second would share one identifier: the
    // second would replace the first's nudge after its ordinary reminder was gone.
    const std::string identifier = nudgeIdentifier(eventID, candidate.fireDate);
    const bool heldByAnother = std::ranges::any_of(kept, [&](const PendingEventNudge& nudge) {
      return nudge.identifier == identifier && nudge.eventID != eventID;
    });
    if (heldByAnother)
      continue;

    // What is left here for this event fires at another time and is out of date. It goes before
    // the text is requested, and the set remembers the event until a replacement has been handed
    // over.
    std::vector<PendingEventNudge> stillKept;
    for (auto& nudge : kept) {
      if (nudge.eventID == eventID) {
        centre->removePendingNotificationRequests({nudge.identifier});
        withoutNudge.insert(eventID);
      } else {
        stillKept.push_back(std::move(nudge));
      }
    }
    kept = std::move(stillKept);

    auto writing = requestText(candidate.event, timeZoneIdentifier);
    const auto text = co_await std::move(writing);
    // Without a text the ordinary reminder must stay, which is why it is removed only below this
    // point. An event whose old nudge was just withdrawn remains in withoutNudge.
    if (!text)
      continue;
    // front() on an empty list would be undefined behaviour.
    if (!defaults.empty()) {
      centre->removePendingNotificationRequests(
          {CalendarManager::notificationIdentifierSuffix(eventID, defaults.front())});
    }
    // The callback holds its own copies of the manager handle, the identifier and the flag's
    // pointer, as it may run after this iteration's locals are gone.
    centre->add(
        nudgeRequest(candidate, *text, calendar),
        [manager, identifier, additionFailed](std::optional<Platform::NotificationError> error) {
          if (error)
            additionFailed->store(true);
          manager->logScheduleError(error, identifier);
        });
    withoutNudge.erase(eventID);
    // Recorded without waiting for the callback, so that later candidates are checked against this
    // nudge as well.
    kept.push_back({identifier, eventID, candidate.fireDate});
    ++counts[day];
  }
  // The call takes no list of events, so the set decides only whether it runs, not what it
  // schedules.
  if (!withoutNudge.empty() || additionFailed->load()) {
    auto restoring = CalendarManager::scheduleEventsNotifications();
    co_await std::move(restoring);
  }
}

}  // namespace Vorna
