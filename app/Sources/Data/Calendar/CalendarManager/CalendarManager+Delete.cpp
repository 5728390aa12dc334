/*
 * Deletes one occurrence of an event: its nudges are cancelled first, then the event's source
 * decides whether Google or the local calendar is asked. Failures of the deletion itself are
 * logged and shown as a warning instead of reaching the caller, apart from cancellation.
 */
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {
constexpr std::string_view errorDeletingEvent = "Error deleting event.";
}  // namespace

// The event is taken by value, so the coroutine keeps its own copy across the suspensions.
Platform::Async<void> CalendarManager::deleteSingleEvent(ZelCore::Event event) {
  const Platform::Logger logger{"CalendarManager"};
  // The event's nudges go whatever happens next: none may fire for an event being deleted.
  auto withdrawing = Platform::Dependency<EventNudgeSchedulerKey>{}()->cancelNudges(event.eventID);
  co_await std::move(withdrawing);
  try {
    if (event.source.isGoogle()) {
      const std::optional<std::string> email = event.source.email();
      // The account's address selects whose calendar is changed; without one the throw lands in
      // the handler below and becomes a warning.
      if (!email || email->empty()) throw GoogleCalendarError(GoogleCalendarError::Case::noAccountEmailInEvent);
      const auto google = Platform::DependencyValues::current().get<GoogleCalendarControlKey>();
      auto deleting = google->deleteEvent(*email, event.calendarID, event.id);
      co_await std::move(deleting);
      co_return;
    }
    // The occurrence itself, by its own original start: a day may hold several of one series, and
    // only this one is meant.
    const auto local = Platform::DependencyValues::current().get<AppleCalendarControlKey>();
    bool gone = false;
    try {
      auto deleted = local->deleteEvent(event, Platform::CalendarSpan::thisEvent);
      co_await std::move(deleted);
    } catch (const Platform::CalendarStoreError& error) {
      // An event the store no longer has counts as deleted: it is only logged. Other store errors
      // go on to the outer handlers.
      if (error.code != Platform::CalendarStoreError::Code::eventNotFound) throw;
      gone = true;
    }
    if (gone) logger.info("Event to delete not found: {}", Platform::priv(event.eventID));
  } catch (const Platform::CancellationError&) {
    // Cancellation passes to the awaiting caller without a warning, so this handler has to stand
    // before the general one.
    throw;
  } catch (const std::exception& error) {
    logger.error("{}: {}", Platform::pub(errorDeletingEvent), Platform::priv(error.what()));
    WarningHelper::showError(error, errorDeletingEvent);
  }
}

}  // namespace Vorna
