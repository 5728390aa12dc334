#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <asio/any_io_executor.hpp>

#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/CalendarAuthorizationStatus.hpp"
#include "platform/CalendarStore/CalendarSpan.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"
#include "platform/CalendarStore/EventPredicate.hpp"
#include "platform/CalendarStore/StoreCalendar.hpp"
#include "platform/CalendarStore/StoreCalendarItem.hpp"
#include "platform/CalendarStore/StoreEvent.hpp"
#include "platform/CalendarStore/StoreProblem.hpp"
#include "platform/CalendarStore/StoreSource.hpp"

namespace Platform {

// The local calendar store: one folder of iCalendar (.ics) files per calendar, in the layout other
// calendar tools read and sync. Every call is synchronous and must run on the strand given to the
// constructor; the folder watcher and its debounce timer run there too, so the index is never
// touched concurrently. Files the store cannot read cleanly are shown when possible and never
// rewritten; every replaced or deleted file version is kept in the history folder for 30 days.
class CalendarStore {
 public:
  struct Options {
    std::filesystem::path root;                  // defaultRoot() when empty
    std::vector<std::string> ownerAddresses;     // compared case-insensitively, "mailto:" stripped
    std::set<std::string> readOnlyCalendars;     // folder names
    // The zone that floating times and all-day dates are read in (the current calendar's); the
    // system's zone when not set. A change of its result re-reads every file.
    std::function<TimeZone()> currentTimeZone;
    std::chrono::milliseconds debounce{300};
    bool watch = true;
    std::filesystem::path historyRoot;           // AppPaths::calendarHistoryDirectory() when empty
    // How many threads read and parse the files of a folder read in full (the first load, a
    // changed zone); 0: as many as the machine has cores, at most four.
    unsigned readThreads = 0;
    // Seams for tests: called after a write's temporary file is complete, before anything is
    // replaced (a throw abandons the write); and the access check of the root folder.
    std::function<void()> beforeReplace;
    std::function<bool(const std::filesystem::path&, int mode)> canAccess;
    // Where the index of the files (CalendarFileIndex) is kept between runs: written after each full
    // read and each change found on disk, read by visitEventsBeforeFirstRead. None when empty.
    std::filesystem::path indexFile;
  };

  // The in-process notification posted, on the main actor, after the store's data changed (own
  // writes included).
  static constexpr std::string_view changedSignalName = "CalendarStoreChanged";

  CalendarStore(Options options, asio::any_io_executor strand);
  ~CalendarStore();
  CalendarStore(const CalendarStore&) = delete;
  CalendarStore& operator=(const CalendarStore&) = delete;

  // $VORNA_CALENDARS, else calendars/ in the data folder.
  static std::filesystem::path defaultRoot();

  CalendarAuthorizationStatus authorizationStatus() const;
  // Creates the root (0700) and, when it holds no calendar, a "personal" calendar.
  bool requestFullAccessToEvents();
  // Drops staged changes and re-reads what changed on disk; a store that follows its folders
  // (Options::watch, the watcher running) leaves that to the watcher, which reports every change.
  void reset();
  // Replaces the addresses that name the user among attendees (normalised as in Options); they
  // apply to the values handed out from then on. A changed set posts the change signal (no file is
  // read again).
  void setOwnerAddresses(std::vector<std::string> addresses);

  std::vector<StoreSource> sources() const;
  std::vector<StoreCalendar> calendarsForEvents() const;
  std::optional<StoreCalendar> calendarWithIdentifier(std::string_view identifier) const;
  std::optional<StoreCalendar> defaultCalendarForNewEvents() const;

  EventPredicate predicateForEvents(Date start, Date end,
                                    std::optional<std::vector<StoreCalendar>> calendars) const;
  // Every occurrence overlapping the predicate's interval, ordered by start, calendar order, UID and
  // occurrence date.
  std::vector<StoreEvent> eventsMatching(const EventPredicate& predicate) const;
  // The same values in the same order, each handed to `visit` with its place and their number,
  // for a caller that converts them one by one: no list of them is made, and a value is only valid
  // during its call (a copy of it lasts).
  using EventVisitor = std::function<void(const StoreEvent& event, std::size_t index, std::size_t count)>;
  void visitEventsMatching(const EventPredicate& predicate, const EventVisitor& visit) const;
  // Before the first full read only: visits what visitEventsMatching would visit after it, reading
  // only the files the last run's index (Options::indexFile) cannot rule out for the predicate's
  // span: those of another signature or none in the index, the series, those whose events meet the
  // span. Keeps nothing of what it read. Answers false, visiting nothing, once the folders were
  // read, without an index, or with one read in another zone. `beforeValues`, when given, is called
  // once the files are read and before the first value is made: owner addresses set there apply.
  bool visitEventsBeforeFirstRead(const EventPredicate& predicate, const EventVisitor& visit,
                                  const std::function<void()>& beforeValues = {}) const;
  // The exact UID, else "folder/UID". A series gives its first occurrence.
  std::optional<StoreEvent> eventWithIdentifier(std::string_view identifier) const;
  // "folder/file.ics".
  std::optional<StoreCalendarItem> calendarItemWithIdentifier(std::string_view identifier) const;
  // The occurrence of a series whose original start is occurrenceDate.
  std::optional<StoreEvent> occurrence(std::string_view eventIdentifier, Date occurrenceDate) const;

  StoreEvent newEvent() const;
  // Writes the fields that differ from the value's snapshot; on success the value is refreshed in
  // place. With commit false the operation is staged until commit(). Throws CalendarStoreError.
  void saveEvent(StoreEvent& event, CalendarSpan span, bool commit = true);
  void removeEvent(const StoreEvent& event, CalendarSpan span, bool commit = true);
  // Applies staged operations in order, each atomic, stopping at the first failure (thrown).
  void commit();
  void rollback();

  std::vector<StoreProblem> problems() const;

  // Re-reads every folder by file signature now, as the watcher does after its debounce; posts the
  // change signal when something changed. Returns whether it did.
  bool checkForChanges();
  // What the watcher does when the kernel dropped events: a rescan of everything.
  void handleWatchOverflow();
  // Whether folder changes arrive through inotify (false: polled every 30 s).
  bool isWatching() const;

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace Platform
