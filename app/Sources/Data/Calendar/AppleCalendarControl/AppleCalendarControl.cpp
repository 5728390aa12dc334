/*
 * Opens the local calendar store on first use, keeps the user's own addresses in it up to date and
 * turns its change signal into a refresh of calendars and shown days. Work on the store goes
 * through onActor, so the strand's members need no lock. The first call of store() builds the
 * store, hooks up both observations, publishes early events and then settles the stored account
 * addresses, in that order. The static helpers at the end hold no state: they compare event lists
 * with what was fetched, merge a saved event back and translate repeat patterns.
 */
#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"

#include <algorithm>
#include <future>
#include <system_error>
#include <variant>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "core/Sources/Models/StoreEventConversion.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// Both ends are open to touching: an event from 9:00 to 10:00 overlaps neither a window that
// starts at 10:00 nor one that ends at 9:00.
bool overlaps(const ZelCore::Event& event, Platform::Date start, Platform::Date end) {
  return event.startDate < end && event.endDate > start;
}

// The store counts weekdays from one above the enum's value, so 0 becomes 1 and 6 becomes 7.
int storeWeekday(ZelCore::Weekday weekday) { return static_cast<int>(weekday) + 1; }

// Adds the removal of one event to the result's sets. Its provider event id (and series id) goes
// to the cache only when the fetch found no occurrence of it at all.
void noteRemoval(AppleCalendarControl::DeletedAppleEventsResult& result, const ZelCore::Event& event,
                 const AppleCalendarControl::FetchedOccurrences& fetched) {
  result.removedIDs.insert(event.id);
  // If one occurrence of a series is gone but another was fetched under the same event id, only
  // the occurrence's own id is noted and the series stays in the cache.
  if (!fetched.eventIDs.contains(event.eventID)) {
    result.removedEventIDs.insert(event.eventID);
    // An occurrence with an event id of its own may vanish while its series lives on, so the
    // series id is checked against the fetch separately.
    if (event.recurringEventId && !fetched.eventIDs.contains(*event.recurringEventId)) {
      result.removedRecurringParentIDs.insert(*event.recurringEventId);
    }
  }
}

}  // namespace

// The two observations of a live store: its change signal and "userInfo".
struct AppleCalendarControl::Observation {
  Platform::NotificationCenter::Observation storeChanges;
  Platform::SharedSubscription userInfo;
};

// The text is chosen from the parameter and not from the member `code`, because the base class is
// built before the members. It is translated once, here; a later change of language does not alter
// what().
AppleCalendarControl::AppleCalendarCreationError::AppleCalendarCreationError(Code errorCode, std::string calendar)
    : std::runtime_error(Platform::localized(errorCode == Code::requestedCalendarUnavailable
                                                ? requestedCalendarUnavailableKey
                                                : noWritableCalendarAvailableKey)),
      code(errorCode),
      calendarID(std::move(calendar)) {}

AppleCalendarControl::AppleCalendarControl(bool usesCalendarFolder)
    : usesCalendarFolder_(usesCalendarFolder),
      strand_(std::make_unique<Strand>()),
      publishing_(std::make_unique<Publishing>()) {
  // A control without the folder gets no index path either, so nothing of it points into the data
  // folder.
  if (usesCalendarFolder_) settings_.indexFile = Platform::AppPaths::dataDirectory() / "calendar-index";
}
// The settings are taken as given: an empty `indexFile` stays empty, and the store then keeps no
// index between runs.
AppleCalendarControl::AppleCalendarControl(StoreSettings settings)
    : usesCalendarFolder_(true),
      settings_(std::move(settings)),
      strand_(std::make_unique<Strand>()),
      publishing_(std::make_unique<Publishing>()) {}
// Defined here because the store and Observation are complete types only in this file. Strand's
// members go in reverse order, so the observations end before the store, and a still running
// address read is waited for first, as a future from std::async blocks when destroyed.
AppleCalendarControl::~AppleCalendarControl() = default;

// Call only in a turn of the control (`onActor`): the check and the setup below have no other
// guard against two threads both making a store.
Platform::CalendarStore& AppleCalendarControl::store() const {
  if (!strand_->store) {
    Platform::CalendarStore::Options options;
    options.root = settings_.root;
    options.historyRoot = settings_.historyRoot;
    options.readOnlyCalendars = settings_.readOnlyCalendars;
    options.beforeReplace = settings_.beforeReplace;
    options.canAccess = settings_.canAccess;
    options.watch = settings_.watch;
    options.indexFile = settings_.indexFile;
    // Given as a function and not as a value, so each call asks for the time zone in force at that
    // moment.
    options.currentTimeZone = [] { return Platform::Calendar::autoupdatingCurrent().timeZone(); };
    // The connected accounts' addresses are the user's from the start: an invitation to one of
    // them is the user's own in every run, not only after a sign-in in this one. They are read on
    // a thread of their own while the early read reads the files, and taken before its values.
    if (!strand_->accountEmailsGiven) {
      try {
        strand_->storedAccountEmails =
            std::async(std::launch::async, [values = Platform::DependencyValues::current()] {
              // The caller's dependency values are captured and put in force again on the new
              // thread, so the read there uses the same ones as the caller.
              const Platform::DependencyScope scope{values};
              return GoogleAccountManager::storedAccountEmails();
            });
      } catch (const std::system_error&) {  // no thread to be had: read here
        // The future stays invalid on this path, which makes takeStoredAccountEmails() return at
        // once later on.
        strand_->accountEmails = GoogleAccountManager::storedAccountEmails();
      }
    }
    // Usually only the address from "userInfo" is known at this point; the accounts' follow as
    // soon as their read is taken.
    options.ownerAddresses = ownerAddresses();
    strand_->store = std::make_unique<Platform::CalendarStore>(std::move(options), executor());
    strand_->observation = std::make_unique<Observation>();
    // The control outlives neither observation: both end with it, and each only starts a task
    // that holds the control while it runs.
    const std::weak_ptr<const AppleCalendarControl> weak = weak_from_this();
    // weak_from_this() is empty unless a shared_ptr owns the control, and the handlers then do
    // nothing. A weak pointer is held so that the control, which owns the observation, does not
    // keep itself alive.
    strand_->observation->storeChanges = Platform::NotificationCenter::defaultCenter().observe(
        std::string(Platform::CalendarStore::changedSignalName), Platform::MainActor::executor(),
        [weak](const Platform::Signal&) {
          if (const auto self = weak.lock()) {
            Platform::spawn([self]() -> Platform::Async<void> { co_await self->handleStoreChange(); });
          }
        });
    strand_->observation->userInfo = Platform::Shared(SharedKeys::userInfo).observe([weak](const UserInfo&) {
      if (const auto self = weak.lock()) {
        Platform::spawn([self]() -> Platform::Async<void> { co_await self->refreshOwnerAddresses(); });
      }
    });
    // Runs only after `store` is set, so a call of store() made from inside it finds the store and
    // does not build a second one.
    publishBeforeFirstRead();
    // Blocks until the address read is done, unless it was already taken; from here on the store
    // knows the connected accounts too.
    takeStoredAccountEmails();
  }
  return *strand_->store;
}

Platform::Async<bool> AppleCalendarControl::requestAccess() const {
  return onActor([this] {
    if (!usesCalendarFolder_) return false;
    Platform::CalendarStore& calendars = store();
    calendars.reset();
    using Status = Platform::CalendarAuthorizationStatus;
    if (calendars.authorizationStatus() == Status::fullAccess) return true;
    bool granted = false;
    try {
      granted = calendars.requestFullAccessToEvents();
    } catch (const std::exception& error) {
      // The exception's text comes from elsewhere and is logged as private, while the refusal
      // reasons further down are fixed texts and go out as public.
      logger_.error("Apple Calendar access request failed: {}", Platform::priv(error.what()));
      return false;
    }
    if (granted) {
      logger_.notice("Apple Calendar access granted");
      calendars.reset();
    } else {
      // The folder is there but cannot be used: say why, so the user can mend it.
      const auto status = calendars.authorizationStatus();
      const char* reason = status == Status::restricted ? "the calendar folder is not a folder"
                           : status == Status::denied   ? "the calendar folder cannot be read or written"
                                                        : "the calendar folder could not be made";
      logger_.notice("Apple Calendar access denied: {}", Platform::pub(reason));
    }
    return granted;
  });
}

Platform::Async<Platform::CalendarAuthorizationStatus> AppleCalendarControl::authorizationStatus() const {
  return onActor([this] {
    // Answered before store() is called, so asking a test control for its status makes no store.
    if (!usesCalendarFolder_) return Platform::CalendarAuthorizationStatus::notDetermined;
    return store().authorizationStatus();
  });
}

// Needs no turn of the control: the settings are fixed at construction and the methods are const.
std::filesystem::path AppleCalendarControl::calendarFolder() const {
  return settings_.root.empty() ? Platform::CalendarStore::defaultRoot() : settings_.root;
}

// Keeps the order and drops repeats by exact comparison: user address A with accounts B, A, B
// gives A, B. An empty user address is left out.
std::vector<std::string> AppleCalendarControl::ownerAddresses() const {
  const std::string email = Platform::Shared(SharedKeys::userInfo).value().email;
  std::vector<std::string> addresses;
  if (!email.empty()) addresses.push_back(email);
  for (const auto& account : strand_->accountEmails) {
    if (std::ranges::find(addresses, account) == addresses.end()) addresses.push_back(account);
  }
  return addresses;
}

// Works on `strand_->store` directly because store() itself calls it; the store must exist by
// then. get() leaves the future invalid, so a second call does nothing, and it rethrows whatever
// the read threw.
void AppleCalendarControl::takeStoredAccountEmails() const {
  if (!strand_->storedAccountEmails.valid()) return;
  strand_->accountEmails = strand_->storedAccountEmails.get();
  strand_->store->setOwnerAddresses(ownerAddresses());
}

void AppleCalendarControl::setOwnerAddressesNow() const {
  if (!usesCalendarFolder_) return;
  // The store comes first: making it may fill `accountEmails`, and addresses gathered before that
  // would lack them.
  Platform::CalendarStore& calendars = store();
  calendars.setOwnerAddresses(ownerAddresses());
}

Platform::Async<void> AppleCalendarControl::refreshOwnerAddresses() const {
  return onActor([this] { setOwnerAddressesNow(); });
}

Platform::Async<void> AppleCalendarControl::refreshOwnerAddresses(std::vector<std::string> accountEmails) const {
  return onActor([this, accountEmails = std::move(accountEmails)]() mutable {
    strand_->accountEmails = std::move(accountEmails);
    // Set before the store is asked for, so that a store made by this very call does not read the
    // stored addresses and overwrite the list just passed in.
    strand_->accountEmailsGiven = true;
    setOwnerAddressesNow();
  });
}

// The steps build on each other: the store is reset first, then the calendars are published, and
// only then are the days refreshed.
Platform::Async<void> AppleCalendarControl::handleStoreChange() const {
  auto resetting = onActor([this] { store().reset(); });
  co_await std::move(resetting);
  // A change the program wrote itself is read at once, and with the weeks on either side of the
  // shown days, where a new or moved series shows next; another program's waits out the interval.
  const bool own = publishing_->ownWrites.exchange(0) > 0;
  Platform::Date start = Platform::Shared(SharedKeys::displayStartDate).value();
  Platform::Date end = Platform::Shared(SharedKeys::displayEndDate).value();
  if (own) {
    if (const auto weeks = shownWeeks()) {
      start = weeks->first;
      // The span's end is exclusive, so one second is taken off to stay within the last day. For
      // three weeks from midnight to midnight the difference is then 20 days, and the loop gives
      // 21 dates; without it a 22nd day would be read.
      end = weeks->second.addingTimeInterval(-1);
    }
  }
  const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  const auto difference = calendar.dateComponents({Platform::CalendarComponent::day}, start, end);
  // With no day count only the start day is refreshed; an end a day or more before the start gives
  // a negative count and no dates.
  const int days = difference.day.value_or(0);
  std::vector<Platform::Date> dates;
  for (int offset = 0; offset <= days; ++offset) {
    if (const auto date = calendar.dateByAdding(Platform::CalendarComponent::day, offset, start)) {
      dates.push_back(*date);
    }
  }
  auto calendars = fetchCalendars();
  co_await std::move(calendars);
  refreshDisplayedEvents(std::move(dates), own ? Platform::TaskPriority::userInitiated : Platform::TaskPriority::low,
                         own ? 0.0 : 20.0);
}

// ---- pure helpers ----

std::string AppleCalendarControl::occurrenceKey(const Platform::StoreEvent& event) {
  return ZelCore::StoreEventConversion::occurrenceKey(event);
}

AppleCalendarControl::DeletedAppleEventsResult AppleCalendarControl::removeDeletedEvents(
    const std::vector<ZelCore::Event>& events, Platform::Date start, Platform::Date end,
    const FetchedOccurrences& fetched) {
  // The whole span counts as a single window, so both functions remove by the same rule.
  return removeVanishedDayEvents(events, {DayWindow{start, end, fetched}});
}

// Windows are applied in turn to the same shrinking list, so each event is noted at most once. An
// event from 23:00 to 1:00 overlaps two days and goes if either day's read lacks it. An empty
// fetch removes every local event of its window, so pass only windows that were really read.
AppleCalendarControl::DeletedAppleEventsResult AppleCalendarControl::removeVanishedDayEvents(
    const std::vector<ZelCore::Event>& events, const std::vector<DayWindow>& windows) {
  DeletedAppleEventsResult result;
  result.remainingEvents = events;
  for (const auto& window : windows) {
    std::erase_if(result.remainingEvents, [&](const ZelCore::Event& event) {
      if (event.source.isGoogle() || !overlaps(event, window.start, window.end) ||
          window.fetched.identities.contains(ZelCore::identity(event))) {
        return false;
      }
      noteRemoval(result, event, window.fetched);
      return true;
    });
  }
  return result;
}

std::pair<std::vector<ZelCore::Event>, bool> AppleCalendarControl::mergeRefreshedEvent(
    std::vector<ZelCore::Event> events, ZelCore::Event refreshed, std::optional<std::string> previousEventID,
    const std::string& calendarItemIdentifier) {
  // An entry may still carry the id form built from the item identifier. An empty identifier gives
  // no key, as the bare prefix would stand for no particular item.
  const std::optional<std::string> itemKey =
      calendarItemIdentifier.empty() ? std::nullopt : std::optional("apple-item:" + calendarItemIdentifier);
  // The saved occurrence's own entry first (a series has one per occurrence), else any entry of it.
  const auto matches = [&](const ZelCore::Event& event) {
    return !event.source.isGoogle() &&
           (event.eventID == refreshed.eventID || (previousEventID && event.eventID == *previousEventID) ||
            (itemKey && event.eventID == *itemKey));
  };
  auto found = std::ranges::find_if(events, [&](const ZelCore::Event& event) {
    // For a daily series with entries on the 1st, 2nd and 3rd, saving the 2nd must pick the entry
    // of the 2nd; matching by event id alone would take the 1st.
    return matches(event) && event.originalStartTime == refreshed.originalStartTime;
  });
  if (found == events.end()) found = std::ranges::find_if(events, matches);
  if (found != events.end()) refreshed.id = found->id;
  // The merge works on the list in place and has to finish before the return moves the list out.
  const bool changed = ZelCore::mergeByIdentity(events, {refreshed});
  return {std::move(events), changed};
}

// Dates may come in any order and at any hour: 3 May 15:00 and 1 May 9:00 give 1 May 0:00 up to,
// but not including, 4 May 0:00. The end is found by adding a calendar day, not 24 hours, so days
// with a clock change come out whole.
std::optional<std::pair<Platform::Date, Platform::Date>> AppleCalendarControl::displayedSpan(
    std::vector<Platform::Date> dates) {
  if (dates.empty()) return std::nullopt;
  std::ranges::sort(dates);
  const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  const Platform::Date start = calendar.startOfDay(dates.front());
  const auto end = calendar.dateByAdding(Platform::CalendarComponent::day, 1, calendar.startOfDay(dates.back()));
  if (!end) return std::nullopt;
  return std::pair{start, *end};
}

// Days 1 and 15 fill only `daysOfTheMonth` with {1, 15}. An nth weekday needs two parts together:
// the weekday names the candidates in the month and the set position picks one of them. Without a
// pattern all parts stay as constructed.
AppleCalendarControl::RecurrenceParts AppleCalendarControl::monthlyRecurrenceParts(
    const std::optional<ZelCore::Recurrence::MonthlyPattern>& pattern) {
  RecurrenceParts parts;
  if (!pattern) return parts;
  if (const auto* days = std::get_if<ZelCore::Recurrence::MonthlyDayOfMonth>(&*pattern)) {
    parts.daysOfTheMonth = std::vector<int>(days->days.begin(), days->days.end());
  } else {
    const auto& nth = std::get<ZelCore::Recurrence::MonthlyNthWeekday>(*pattern);
    parts.daysOfTheWeek = std::vector<int>{storeWeekday(nth.weekday)};
    parts.setPositions = std::vector<int>{static_cast<int>(nth.position)};
  }
  return parts;
}

// As for months, but the month is always given as well: day 4 of month 7 yields {4} and {7}. In
// the weekday form it confines the position to that month instead of the whole year.
AppleCalendarControl::RecurrenceParts AppleCalendarControl::yearlyRecurrenceParts(
    const std::optional<ZelCore::Recurrence::YearlyPattern>& pattern) {
  RecurrenceParts parts;
  if (!pattern) return parts;
  if (const auto* day = std::get_if<ZelCore::Recurrence::YearlyDayOfMonth>(&*pattern)) {
    parts.daysOfTheMonth = std::vector<int>{static_cast<int>(day->day)};
    parts.monthsOfTheYear = std::vector<int>{static_cast<int>(day->month)};
  } else {
    const auto& nth = std::get<ZelCore::Recurrence::YearlyNthWeekday>(*pattern);
    parts.daysOfTheWeek = std::vector<int>{storeWeekday(nth.weekday)};
    parts.monthsOfTheYear = std::vector<int>{static_cast<int>(nth.month)};
    parts.setPositions = std::vector<int>{static_cast<int>(nth.position)};
  }
  return parts;
}

// Built through make_shared because store() relies on weak_from_this() for its observations.
AppleCalendarControlKey::Value AppleCalendarControlKey::liveValue() { return std::make_shared<AppleCalendarControl>(); }
AppleCalendarControlKey::Value AppleCalendarControlKey::testValue() {
  return std::make_shared<AppleCalendarControl>(false);
}

}  // namespace Vorna
