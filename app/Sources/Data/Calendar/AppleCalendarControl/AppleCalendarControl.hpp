#pragma once

// The one gateway of the program to the local calendars (the iCalendar folders of
// platform/CalendarStore). It owns one store, made on its strand at its first operation, which
// follows the folders for changes by other programs; every read and write of the store runs on the
// control. It publishes the calendars into "allCalendars" and the events of fetched windows and
// shown days into "allEvents", and hands what it read or wrote to the event cache. Reached through
// the key `appleCalendarControl`; the operations are virtual so that tests of screens put a fake
// there.

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControlKey.hpp"
#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarPublish.hpp"
#include "app/Sources/Data/Calendar/AppleCalendarControl/EKEventField.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/ArchiveGathering.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "core/Sources/Models/StoreEventConverter.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/CalendarStore/CalendarAuthorizationStatus.hpp"
#include "platform/CalendarStore/CalendarSpan.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Platform {
class CalendarStore;
class StoreEvent;
struct StoreCalendar;
struct StoreRecurrenceRule;
}  // namespace Platform

namespace Vorna {

class AppleCalendarControl : public Platform::Actor, public std::enable_shared_from_this<AppleCalendarControl> {
 public:
  using FetchedOccurrences = AppleCalendarPublish::FetchedOccurrences;
  using DeletedAppleEventsResult = AppleCalendarPublish::DeletedAppleEventsResult;
  using DayWindow = AppleCalendarPublish::DayWindow;
  using WindowEntryCount = AppleCalendarPublish::WindowEntryCount;
  using RecurrenceParts = AppleCalendarPublish::RecurrenceParts;

  // Why a new event found no calendar. The texts are catalogue keys; what() is the translated text.
  class AppleCalendarCreationError : public std::runtime_error {
   public:
    enum class Code { requestedCalendarUnavailable, noWritableCalendarAvailable };
    static constexpr std::string_view requestedCalendarUnavailableKey =
        "The selected Apple calendar is no longer available.";
    static constexpr std::string_view noWritableCalendarAvailableKey = "No writable Apple calendar is available.";

    AppleCalendarCreationError(Code errorCode, std::string calendar);
    Code code;
    std::string calendarID;  // the requested calendar (not part of the text)
  };

  // Reads one chunk of the archive warm-up; gives the chunk's events.
  using FetchChunk =
      std::function<Platform::Async<std::vector<ZelCore::Event>>(CalendarFetchRange, GoogleCalendarRequestPriority)>;
  // Receives what the warm-up gathered; answers false when what it let go could have mattered, and
  // the warm-up then reads the span again, holding all of it.
  using OnComplete = std::function<Platform::Async<bool>(ArchiveGathering)>;

  // Where the store keeps its calendars; the default is the data folder's. The store starts with
  // "userInfo"'s address and the stored Google accounts' e-mails as the user's own. Tests pass a
  // temporary root and the write seam.
  struct StoreSettings {
    std::filesystem::path root, historyRoot;
    std::set<std::string> readOnlyCalendars;  // folder names
    std::function<void()> beforeReplace;
    std::function<bool(const std::filesystem::path&, int mode)> canAccess;
    bool watch = true;
    // Where the store keeps the index of its files between runs (none when empty; the live
    // control's is in the data folder).
    std::filesystem::path indexFile;
  };

  // `usesCalendarFolder` false: a control that is never granted access and touches no folder (the
  // test value, so views under test do not create calendars).
  explicit AppleCalendarControl(bool usesCalendarFolder = true);
  explicit AppleCalendarControl(StoreSettings settings);
  virtual ~AppleCalendarControl();
  AppleCalendarControl(const AppleCalendarControl&) = delete;
  AppleCalendarControl& operator=(const AppleCalendarControl&) = delete;

  // -- access

  // Makes sure the program may read and write the calendar folder (creating it, with a "personal"
  // calendar, when there is none). Never throws: a refusal or a failure is logged and gives false;
  // an unreadable folder counts as refused, its reason in the log line.
  [[nodiscard]] virtual Platform::Async<bool> requestAccess() const;
  // Whether the program may use the calendar folder now: full access once it can be read and
  // written and holds a calendar; not determined while it is missing or empty, restricted when
  // it is no folder, denied when it cannot be read or written. The test value's is not determined.
  [[nodiscard]] virtual Platform::Async<Platform::CalendarAuthorizationStatus> authorizationStatus() const;
  // Where the calendars on this computer are kept.
  virtual std::filesystem::path calendarFolder() const;
  // Passes the user's addresses to the store ("userInfo".email and the connected Google accounts'
  // e-mails last given), so that an invitation to one counts as the user's own. Runs on each
  // change of "userInfo".
  [[nodiscard]] virtual Platform::Async<void> refreshOwnerAddresses() const;
  // The same with the connected Google accounts' e-mails as they now are; the account manager
  // calls it after a sign-in and a removal.
  [[nodiscard]] virtual Platform::Async<void> refreshOwnerAddresses(std::vector<std::string> accountEmails) const;

  // Starts the store on the control's strand, which publishes this week from the last run's index
  // before anything asks (see publishBeforeFirstRead); returns at once. For the program's start,
  // while its window is built.
  virtual void readThisWeekAhead() const;

  // -- windows

  // Starts loading a window (through the fetch coordinator) and publishing it; returns at once.
  virtual void loadEvents(CalendarFetchRange range, GoogleCalendarRequestPriority priority) const;
  // The window's events, one per occurrence; nothing when the coordinator refused the window or the
  // store could not be read. Publishes nothing.
  [[nodiscard]] virtual Platform::Async<std::optional<std::vector<ZelCore::Event>>> fetchEvents(
      CalendarFetchRange range, GoogleCalendarRequestPriority priority) const;
  // Publishes a fetched window into "allEvents": local events of the window that the fetch did not
  // find go (also from the cache), the fetched ones are merged in.
  [[nodiscard]] virtual Platform::Async<void> applyFetchedEvents(std::vector<ZelCore::Event> events,
                                                                 Platform::Date start, Platform::Date end) const;
  // Starts a refresh of the given days unless their span ran less than `minimumInterval` seconds
  // ago; returns at once. Only the given days are read and compared.
  virtual void refreshDisplayedEvents(std::vector<Platform::Date> dates, Platform::TaskPriority priority,
                                      double minimumInterval) const;
  // Reads the span in three-month chunks, one at a time with a short pause, gathering them for the
  // cache's pruning (see ArchiveGathering), and hands the gathering to `onComplete` (default: the
  // cache's archive merge). A cancelled run hands over nothing.
  [[nodiscard]] virtual Platform::Async<void> warmUpArchive(Platform::Date start, Platform::Date end,
                                                            GoogleCalendarRequestPriority priority,
                                                            FetchChunk fetchChunk = {},
                                                            OnComplete onComplete = {}) const;

  // -- reading

  // The converted events of the day holding the date, or overlapping the interval.
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::Event>> eventsOnDay(Platform::Date date) const;
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::Event>> eventsInRange(Platform::Date start,
                                                                                   Platform::Date end) const;
  // The event for a provider event id; with an occurrence date (an event's `originalStartTime`), that
  // occurrence of its series. Nothing (logged) when the store has none.
  [[nodiscard]] virtual Platform::Async<std::optional<ZelCore::Event>> findEvent(
      std::string eventID, std::optional<Platform::Date> occurrence = std::nullopt) const;
  // The occurrence of the series on the day holding the date, whatever its calendar.
  [[nodiscard]] virtual Platform::Async<std::optional<ZelCore::Event>> findOccurrence(std::string eventIdentifier,
                                                                                      Platform::Date date) const;

  // -- calendars

  // Publishes the local calendars into "allCalendars" (keeping each one's visibility; calendars the
  // store no longer lists leave) and gives them.
  [[nodiscard]] virtual Platform::Async<std::vector<ZelCore::UserCalendar>> fetchCalendars() const;

  // -- writes (each throws what the store refused; "allEvents" follows the store at once and the
  // cache is written right after)

  // Creates the event in its calendar (or the default one) with its title, dates, all-day flag,
  // notes, location, link and repeat lines; gives the new event's `id`. Throws
  // AppleCalendarCreationError or Platform::CalendarStoreError.
  [[nodiscard]] virtual Platform::Async<std::string> addEvent(ZelCore::Event event) const;
  // Moves the event (its whole series) to another calendar; says whether it moved. A refused move
  // shows the warning "Error moving event".
  [[nodiscard]] virtual Platform::Async<bool> moveEvent(std::string eventID, std::string calendarID) const;
  // Applies the changes to the event, or with an occurrence date to that occurrence, over the
  // span; a calendar change moves it. Throws Platform::CalendarStoreError (eventNotFound for an
  // event the store does not have).
  [[nodiscard]] virtual Platform::Async<void> updateEvent(std::string eventID, std::vector<EKEventField> fields,
                                                          std::optional<Platform::Date> occurrence = std::nullopt,
                                                          Platform::CalendarSpan span =
                                                              Platform::CalendarSpan::thisEvent) const;
  // Deletes the occurrence the event names (`eventID`, `originalStartTime`, `id`), or it and the
  // later ones of its series; from its first occurrence, the whole series.
  [[nodiscard]] virtual Platform::Async<void> deleteEvent(ZelCore::Event event, Platform::CalendarSpan span) const;

  // -- pure helpers

  // "apple:" + event id + ":" + start in whole seconds since 1970 (the other two forms as the
  // provider event id falls back).
  static std::string occurrenceKey(const Platform::StoreEvent& event);
  // The local events of the list in [start, end) that are not among the fetched occurrences.
  static DeletedAppleEventsResult removeDeletedEvents(const std::vector<ZelCore::Event>& events, Platform::Date start,
                                                      Platform::Date end, const FetchedOccurrences& fetched);
  // The same, day by day: each day's local events that its read did not find.
  static DeletedAppleEventsResult removeVanishedDayEvents(const std::vector<ZelCore::Event>& events,
                                                          const std::vector<DayWindow>& windows);
  // The list with a saved event's new copy in place of its old entry (which lends it its `id`),
  // and whether the list changed.
  static std::pair<std::vector<ZelCore::Event>, bool> mergeRefreshedEvent(std::vector<ZelCore::Event> events,
                                                                          ZelCore::Event refreshed,
                                                                          std::optional<std::string> previousEventID,
                                                                          const std::string& calendarItemIdentifier);
  // The span of a refresh of shown days: the first day's start to the end of the last day.
  static std::optional<std::pair<Platform::Date, Platform::Date>> displayedSpan(std::vector<Platform::Date> dates);
  static RecurrenceParts monthlyRecurrenceParts(const std::optional<ZelCore::Recurrence::MonthlyPattern>& pattern);
  static RecurrenceParts yearlyRecurrenceParts(const std::optional<ZelCore::Recurrence::YearlyPattern>& pattern);
  // The store's rule for one repeat line: frequency, interval and days as the task rule reader
  // reads them, and the line's COUNT or UNTIL. Nothing for a line that does not read or that
  // libical would not keep as written.
  static std::optional<Platform::StoreRecurrenceRule> makeRecurrenceRule(std::string_view line);

 protected:
  // What store changes do: reset, re-read the calendars, refresh the shown days (20 s apart).
  [[nodiscard]] Platform::Async<void> handleStoreChange() const;

 private:
  struct Observation;

  // The store, made here on first use (on the control's strand) with watching on, and the change
  // observation with it.
  Platform::CalendarStore& store() const;
  // The window's events, one per occurrence the store hands out (repeats included).
  std::vector<ZelCore::Event> eventsInRangeNow(Platform::Date start, Platform::Date end) const;
  // The same before the store's first full read, from the files its index cannot rule out;
  // nothing when the store has no index to read early from (see CalendarStore).
  std::optional<std::vector<ZelCore::Event>> eventsBeforeFirstReadNow(Platform::Date start, Platform::Date end) const;
  // Publishes the shown days (and this week) from the early read, before the store reads every
  // file: the grid draws them while the full read goes on, whose windows then replace them.
  void publishBeforeFirstRead() const;
  // The days the early read covers: the shown ones and this week.
  static std::pair<Platform::Date, Platform::Date> earlySpan();
  std::vector<ZelCore::Event> eventsOnDayNow(Platform::Date date) const;
  std::optional<Platform::StoreEvent> storeEvent(const std::string& eventID,
                                                 std::optional<Platform::Date> occurrence) const;
  std::optional<ZelCore::Event> findEventNow(const std::string& eventID,
                                             std::optional<Platform::Date> occurrence) const;
  std::vector<ZelCore::UserCalendar> fetchCalendarsNow() const;
  Platform::StoreCalendar writableCalendar(const std::string& requestedID) const;
  std::string addEventNow(const ZelCore::Event& event) const;
  // Saves, then puts the saved copy into "allEvents" (for a series, every occurrence of it read
  // again); throws what the store refused. Gives the ids of the entries that left the list.
  std::unordered_set<std::string> saveEvent(Platform::StoreEvent& event, Platform::CalendarSpan span) const;
  // Replaces every entry of the saved event's series (its id before and after the save) in
  // "allEvents" with what the store now holds over them and the shown weeks around; gives the
  // ids that left. The saved occurrence keeps the id of its entry at `previousOccurrence`.
  std::unordered_set<std::string> refreshSeriesNow(const ZelCore::Event& saved,
                                                   const std::optional<std::string>& previousID,
                                                   std::optional<Platform::Date> previousOccurrence) const;
  // The shown days with a week on either side.
  static std::optional<std::pair<Platform::Date, Platform::Date>> shownWeeks();
  std::unordered_set<std::string> updateEventNow(const std::string& eventID, const std::vector<EKEventField>& fields,
                                                 std::optional<Platform::Date> occurrence,
                                                 Platform::CalendarSpan span) const;
  // The store's result of a move, in "allEvents": every entry of the series takes the new calendar.
  void moveEntries(const std::string& eventID, const Platform::StoreEvent& moved) const;
  std::vector<ZelCore::Event> deleteEventNow(const ZelCore::Event& event, Platform::CalendarSpan span) const;
  [[nodiscard]] Platform::Async<std::optional<std::vector<ZelCore::Event>>> fetchWindow(
      Platform::Date start, Platform::Date end, GoogleCalendarRequestPriority priority, bool awaited) const;
  [[nodiscard]] Platform::Async<void> refreshDays(std::vector<Platform::Date> dates, Platform::Date start,
                                                  Platform::Date end, double minimumInterval) const;
  [[nodiscard]] Platform::Async<void> applyDayRefresh(std::vector<ZelCore::Event> events,
                                                      std::vector<DayWindow> windows) const;
  // "userInfo".email, then the accounts' e-mails not already named.
  std::vector<std::string> ownerAddresses() const;
  void setOwnerAddressesNow() const;
  // Waits for the stored accounts' addresses read at the store's creation, if that read is still
  // outstanding, and gives the store the owner addresses with them.
  void takeStoredAccountEmails() const;

  bool usesCalendarFolder_;
  StoreSettings settings_;
  Platform::Logger logger_{"AppleCalendarControl"};
  // The control is shared as a constant; what it keeps between calls lives in two named parts
  // it owns, each under one guard.
  // The strand's: touched only in the control's turns (`onActor`), so under no lock.
  struct Strand {
    std::unique_ptr<Platform::CalendarStore> store;  // made at the first operation
    std::unique_ptr<Observation> observation;
    ZelCore::StoreEventConverter converter;  // keeps series' rule lines between queries
    std::vector<std::string> accountEmails;
    bool accountEmailsGiven = false;  // the account manager passed them
    // The stored accounts' addresses, read beside the early read (the keyring may be slow to
    // answer) and taken before its first value is made.
    std::future<std::vector<std::string>> storedAccountEmails;
  };
  // The publish path's, from any thread.
  struct Publishing {
    WindowEntryCount lastWindowCount;  // read and written only in "allEvents"' lock section
    // Writes of the control's own since the last store change was handled: their refresh of the
    // shown days does not wait out the interval that holds back other programs' changes.
    std::atomic<int> ownWrites{0};
  };
  const std::unique_ptr<Strand> strand_;  // made with the control, where the store's type is known
  const std::unique_ptr<Publishing> publishing_;
};

}  // namespace Vorna
