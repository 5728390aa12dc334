/*
 * Decides whether the calendar root can be used, creates it on request, and forwards the public
 * calls to the shared implementation object. Queries for calendars and single items call prepare
 * before they look at the folders, so the first of them loads the store. Saves and removals either
 * run at once or wait as closures in staged_, which commit runs in order and rollback or reset
 * discards. Access is read from the file system each time and not remembered, so it follows
 * changes made outside the program.
 */
#include "platform/CalendarStore/CalendarStoreImpl.hpp"

namespace Platform {

// ---- access ----

bool CalendarStore::Impl::canAccess(const fs::path& path, int mode) const {
  // A check given in the options takes the place of the system call entirely.
  if (options_.canAccess) {
    return options_.canAccess(path, mode);
  }
  return ::access(path.c_str(), mode) == 0;
}

// Maps the state of the root to a status. A missing root and one without a visible folder both
// give notDetermined, because requestFullAccess can repair those; it gives up on denied and
// restricted.
CalendarAuthorizationStatus CalendarStore::Impl::authorizationStatus() {
  std::error_code error;
  const auto status = fs::status(options_.root, error);
  if (!fs::exists(status)) {
    return CalendarAuthorizationStatus::notDetermined;
  }
  if (!fs::is_directory(status)) {
    return CalendarAuthorizationStatus::restricted;
  }
  // Search permission is needed besides read and write: without it the folder can be listed but
  // nothing in it opened.
  if (!canAccess(options_.root, R_OK | W_OK | X_OK)) {
    return CalendarAuthorizationStatus::denied;
  }
  // If the listing cannot be opened, the error code leaves the iterator at its end, the loop does
  // not run and the result is notDetermined.
  for (const auto& entry : fs::directory_iterator(options_.root, error)) {
    std::error_code ignored;
    if (!entry.path().filename().string().starts_with('.') && fs::is_directory(entry.path(), ignored)) {
      return CalendarAuthorizationStatus::fullAccess;
    }
  }
  return CalendarAuthorizationStatus::notDetermined;
}

// Makes the store usable where it can and tells whether it now is. Calling it again is harmless,
// since an existing visible folder ends it at once with true.
bool CalendarStore::Impl::requestFullAccess() {
  const auto status = authorizationStatus();
  if (status == CalendarAuthorizationStatus::fullAccess) {
    return true;
  }
  if (status == CalendarAuthorizationStatus::denied || status == CalendarAuthorizationStatus::restricted) {
    return false;
  }
  std::error_code error;
  if (!fs::exists(options_.root, error)) {
    // Missing parents are created as well, but only the root itself is then narrowed to its owner.
    fs::create_directories(options_.root, error);
    if (error) {
      logger_.error("Calendar folder could not be created: {}", priv(error.message()));
      return false;
    }
    ::chmod(options_.root.c_str(), 0700);
  }
  // A new or empty root still has no calendar folder and would stay notDetermined, so a first one
  // is added.
  if (authorizationStatus() != CalendarAuthorizationStatus::fullAccess) {
    const fs::path personal = options_.root / "personal";
    fs::create_directories(personal, error);
    try {
      writeFileAtomically(personal / "displayname", "Personal\n");
      writeFileAtomically(personal / "color", "#3A87FD\n");
    } catch (const FileError& failure) {
      logger_.error("Calendar could not be created: {}", priv(failure.what()));
      return false;
    }
  }
  // A store already loaded must pick up the new folder now; one not yet loaded will find it in its
  // first prepare.
  if (loaded_) {
    if (scan(false)) {
      postChanged();
    }
  }
  return authorizationStatus() == CalendarAuthorizationStatus::fullAccess;
}

// Drops the staged edits in every case, even when the files are not looked at again.
void CalendarStore::Impl::reset() {
  staged_.clear();
  if (!loaded_) {
    prepare();
    return;
  }
  // Followed folders report every change through the watcher: listing and measuring every file
  // again (each access request and change signal asks for a reset) would only find what it brings.
  if (watcher_ && watcher_->isActive() && !polling_) {
    return;
  }
  checkForChanges();
}

std::vector<StoreProblem> CalendarStore::Impl::problems() {
  prepare();
  std::vector<StoreProblem> result;
  for (const Folder& folder : folders_) {
    for (const auto& [name, item] : folder.items) {
      result.insert(result.end(), item->problems.begin(), item->problems.end());
    }
  }
  return result;
}

// ---- the public face -------------------------------------------------------------------------

CalendarStore::CalendarStore(Options options, asio::any_io_executor strand)
    : impl_(std::make_shared<Impl>(std::move(options), std::move(strand))) {}

CalendarStore::~CalendarStore() = default;

fs::path CalendarStore::defaultRoot() { return AppPaths::calendarsDirectory(); }

CalendarAuthorizationStatus CalendarStore::authorizationStatus() const { return impl_->authorizationStatus(); }

bool CalendarStore::requestFullAccessToEvents() { return impl_->requestFullAccess(); }

void CalendarStore::reset() { impl_->reset(); }

void CalendarStore::setOwnerAddresses(std::vector<std::string> addresses) {
  impl_->setOwnerAddresses(std::move(addresses));
}

std::vector<StoreSource> CalendarStore::sources() const { return {Impl::localSource()}; }

std::vector<StoreCalendar> CalendarStore::calendarsForEvents() const {
  impl_->prepare();
  std::vector<StoreCalendar> result;
  for (const auto& folder : impl_->folders_) {
    result.push_back(folder.calendar);
  }
  return result;
}

std::optional<StoreCalendar> CalendarStore::calendarWithIdentifier(std::string_view identifier) const {
  impl_->prepare();
  if (const auto* folder = impl_->folderNamed(identifier)) {
    return folder->calendar;
  }
  return std::nullopt;
}

std::optional<StoreCalendar> CalendarStore::defaultCalendarForNewEvents() const {
  impl_->prepare();
  return impl_->defaultCalendar();
}

// No list and an empty list stay distinct in the predicate: the first leaves the identifiers
// unset, the second sets them to an empty list. Only identifiers are kept, so the predicate holds
// no references into the folders.
EventPredicate CalendarStore::predicateForEvents(Date start, Date end,
                                                 std::optional<std::vector<StoreCalendar>> calendars) const {
  EventPredicate predicate{start, end, std::nullopt};
  if (calendars) {
    predicate.calendarIdentifiers.emplace();
    for (const StoreCalendar& calendar : *calendars) {
      predicate.calendarIdentifiers->push_back(calendar.calendarIdentifier);
    }
  }
  return predicate;
}

std::vector<StoreEvent> CalendarStore::eventsMatching(const EventPredicate& predicate) const {
  return impl_->eventsMatching(predicate);
}

void CalendarStore::visitEventsMatching(const EventPredicate& predicate, const EventVisitor& visit) const {
  impl_->visitMatching(predicate, [&](const StoreEvent& event, bool, std::size_t index, std::size_t count) {
    visit(event, index, count);
  });
}

// Serves events from an early read ahead of the full load. It returns false without visiting
// anything if that read is not possible, and the caller must then query the usual way. The
// beforeValues hook runs once the read has succeeded and before the first visit.
bool CalendarStore::visitEventsBeforeFirstRead(const EventPredicate& predicate, const EventVisitor& visit,
                                               const std::function<void()>& beforeValues) const {
  if (!impl_->readBeforeLoad(predicate.start, predicate.end)) {
    return false;
  }
  try {
    if (beforeValues) {
      beforeValues();
    }
    impl_->visitMatching(predicate, [&](const StoreEvent& event, bool, std::size_t index, std::size_t count) {
      visit(event, index, count);
    });
  } catch (...) {
    // The early data must not outlive this call, so it is dropped also when the hook or the
    // visitor throws.
    impl_->forgetEarlyRead();
    throw;
  }
  impl_->forgetEarlyRead();
  return true;
}

std::optional<StoreEvent> CalendarStore::eventWithIdentifier(std::string_view identifier) const {
  impl_->prepare();
  if (const CalendarItem* item = impl_->itemForIdentifier(identifier)) {
    return impl_->firstEventOf(*item);
  }
  return std::nullopt;
}

std::optional<StoreCalendarItem> CalendarStore::calendarItemWithIdentifier(std::string_view identifier) const {
  impl_->prepare();
  // The identifier is the calendar, a slash and the file name: personal/abc.ics splits into
  // personal and abc.ics. The first slash divides, and an identifier without one matches nothing.
  const auto slash = identifier.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  const CalendarItem* item = impl_->itemAt(identifier.substr(0, slash), identifier.substr(slash + 1));
  if (item == nullptr) {
    return std::nullopt;
  }
  // Entries that are not events, and so have no occurrence to return, are reported by their kind.
  if (item->state == CalendarItem::State::nonEvent) {
    return StoreCalendarItem(StoreNonEventItem{item->itemIdentifier(), item->nonEventKind});
  }
  if (auto event = impl_->firstEventOf(*item)) {
    return StoreCalendarItem(std::move(*event));
  }
  return std::nullopt;
}

std::optional<StoreEvent> CalendarStore::occurrence(std::string_view eventIdentifier, Date occurrenceDate) const {
  impl_->prepare();
  if (const CalendarItem* item = impl_->itemForIdentifier(eventIdentifier)) {
    return impl_->occurrenceOf(*item, occurrenceDate);
  }
  return std::nullopt;
}

// Fills in only the calendar and the zone. The event has no snapshot, and that is how saveNow
// knows to create a file for it.
StoreEvent CalendarStore::newEvent() const {
  impl_->prepare();
  StoreEvent event;
  event.calendar = impl_->defaultCalendar();
  event.timeZone = impl_->zoneIdentifier_;
  return event;
}

// A staged save works on a copy, so the caller's event is not refreshed by commit. The date order
// is checked right away; missing calendars and conflicts show up only when the operation runs.
void CalendarStore::saveEvent(StoreEvent& event, CalendarSpan span, bool commitNow) {
  if (!commitNow) {
    Impl::validate(event);
    // The queue is a member of the implementation, so a plain pointer is enough; a shared one
    // would make the object keep itself alive.
    impl_->staged_.push_back([impl = impl_.get(), copy = event, span]() mutable { impl->saveNow(copy, span); });
    return;
  }
  impl_->saveNow(event, span);
}

void CalendarStore::removeEvent(const StoreEvent& event, CalendarSpan span, bool commitNow) {
  if (!commitNow) {
    impl_->staged_.push_back([impl = impl_.get(), copy = event, span] { impl->removeNow(copy, span); });
    return;
  }
  impl_->removeNow(event, span);
}

void CalendarStore::commit() {
  // The queue is emptied before anything runs. If an operation throws, the earlier ones stay
  // written and the later ones are dropped, so a second commit does not repeat them.
  auto staged = std::exchange(impl_->staged_, {});
  for (auto& operation : staged) {
    operation();
  }
}

void CalendarStore::rollback() { impl_->staged_.clear(); }

std::vector<StoreProblem> CalendarStore::problems() const { return impl_->problems(); }

bool CalendarStore::checkForChanges() { return impl_->checkForChanges(); }

void CalendarStore::handleWatchOverflow() { impl_->handleOverflow(); }

// False when the store relies on polling alone, but true when only some folders had to fall back
// to it.
bool CalendarStore::isWatching() const { return impl_->watcher_ && impl_->watcher_->isActive(); }

}  // namespace Platform
