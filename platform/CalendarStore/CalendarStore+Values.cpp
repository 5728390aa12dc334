// The values the store hands out: events, occurrences and calendars read from its items.

#include "platform/CalendarStore/CalendarStoreImpl.hpp"

namespace Platform {

// Turns parsed items into the events callers receive. The lookups by identifier, by occurrence
// date and for an item's first event find an item or component through folders_, and those that
// return an event finish in makeEvent. There sharedSnapshot copies the component's fields, eventOf
// builds the event from them and adds identity and times, and the same values stay attached as the
// event's snapshot. Identifiers must already be assigned to the items, since they are copied as
// they stand, and current_ must be set before a series is expanded.
std::shared_ptr<const StoreEventSnapshotValues> CalendarStore::Impl::sharedSnapshot(const Folder& folder, const CalendarItem& item,
                                                               const EventComponent& component, bool asOccurrence) {
  const EventComponent* master = item.master();
  auto shared = std::make_shared<StoreEventSnapshotValues>();
  shared->calendar = folder.calendar.calendarIdentifier;
  shared->fileName = item.fileName;
  shared->signature = item.signature;
  shared->uid = component.uid;
  shared->kind = component.kind;
  shared->hasMaster = master != nullptr;
  const EventFields& fields = component.fields;
  shared->title = fields.title;
  shared->isAllDay = component.allDay;
  shared->notes = fields.notes;
  shared->url = fields.url;
  shared->location = fields.location;
  shared->structuredLocation = fields.structuredLocation;
  shared->timeZone = fields.timeZone;
  // Rules go with an occurrence of a series, not with a master asked for without one. An override
  // has none of its own and borrows its master's; without a master in the item the list stays
  // empty.
  if (component.kind == Kind::master && asOccurrence) {
    shared->recurrenceRules = component.storeRules;
  } else if (component.kind == Kind::override && master != nullptr) {
    shared->recurrenceRules = master->storeRules;
  }
  return shared;
}

StoreEvent CalendarStore::Impl::eventOf(const CalendarItem& item, const EventComponent& component,
                   const std::optional<Occurrence>& occurrence, const StoreEventSnapshotValues& shared,
                   const StoreEventCalendar& calendar) {
  const EventComponent* master = item.master();
  StoreEvent::ReadOnlyFields identity;
  identity.eventIdentifier = item.eventIdentifier;
  identity.calendarItemIdentifier = item.itemIdentifier();
  identity.calendarItemExternalIdentifier = component.uid;
  identity.status = component.fields.status;
  identity.attendees = component.fields.attendees;
  identity.organizer = component.fields.organizer;
  // The flags are set on the event's own copies, so the item's attendee list stays as parsed.
  for (StoreParticipant& attendee : identity.attendees) {
    attendee.isCurrentUser = isOwnerAddress(attendee.url);
  }
  if (identity.organizer) {
    identity.organizer->isCurrentUser = isOwnerAddress(identity.organizer->url);
  }
  // An occurrence is identified by its original start, which need not be the start it is shown
  // with. A master passed without an occurrence falls to the last branch and gets its own start.
  if (component.kind == Kind::master && occurrence) {
    identity.occurrenceDate = occurrence->originalStart;
    identity.hasRecurrenceRules = !component.rules.empty();
  } else if (component.kind == Kind::override) {
    identity.occurrenceDate = component.recurrenceInstant;
    identity.isDetached = true;
    identity.hasRecurrenceRules = master != nullptr && !master->rules.empty();
  } else {
    identity.occurrenceDate = component.start;
  }
  StoreEvent event(std::move(identity));
  event.calendar = calendar;
  event.title = shared.title;
  event.notes = shared.notes;
  event.url = shared.url;
  event.location = shared.location;
  event.structuredLocation = shared.structuredLocation;
  event.timeZone = shared.timeZone;
  event.isAllDay = shared.isAllDay;
  event.recurrenceRules = shared.recurrenceRules;
  setOccurrenceTimes(event, component, occurrence);
  return event;
}

void CalendarStore::Impl::setOccurrenceTimes(StoreEvent& event, const EventComponent& component, const std::optional<Occurrence>& occurrence) {
  Date start = component.start, end = component.end;
  if (component.kind == Kind::master && occurrence) {
    start = occurrence->start;
    end = occurrence->end;
  }
  event.startDate = start;
  // An all-day component ends at the first instant after its last day, while the event ends within
  // that day: 5 March 00:00 to 6 March 00:00 is handed out as ending 5 March 23:59:59.
  event.endDate = component.allDay ? end.addingTimeInterval(-1) : end;
}

// Unlike the event's occurrenceDate, which falls back to the component's start, this stays empty
// for a standalone event and for a master without an occurrence.
std::optional<Date> CalendarStore::Impl::snapshotOccurrence(const EventComponent& component, const std::optional<Occurrence>& occurrence) {
  if (component.kind == Kind::master && occurrence) return occurrence->originalStart;
  if (component.kind == Kind::override) return component.recurrenceInstant;
  return std::nullopt;
}

StoreEvent CalendarStore::Impl::makeEvent(const Folder& folder, const CalendarItem& item, const EventComponent& component,
                     const std::optional<Occurrence>& occurrence) {
  return makeEvent(folder, item, component, occurrence, StoreEventCalendar(folder.calendar));
}

StoreEvent CalendarStore::Impl::makeEvent(const Folder& folder, const CalendarItem& item, const EventComponent& component,
                     const std::optional<Occurrence>& occurrence, const StoreEventCalendar& calendar) {
  auto shared = sharedSnapshot(folder, item, component, occurrence.has_value());
  StoreEvent event = eventOf(item, component, occurrence, *shared, calendar);
  // Built last: eventOf still reads the shared values before they are moved away here, and the
  // dates are taken from the finished event, so an all-day end is already one second short.
  event.snapshot_ = std::make_shared<const StoreEvent::Snapshot>(
      StoreEvent::Snapshot{std::move(shared), snapshotOccurrence(component, occurrence), event.startDate, event.endDate});
  return event;
}

std::vector<Date> CalendarStore::Impl::overriddenInstants(const CalendarItem& item) {
  std::vector<Date> instants;
  for (const EventComponent& component : item.components) {
    if (component.kind == Kind::override) {
      instants.push_back(component.recurrenceInstant);
    }
  }
  std::sort(instants.begin(), instants.end());
  return instants;
}

std::vector<StoreEvent> CalendarStore::Impl::eventsMatching(const EventPredicate& predicate) {
  std::vector<StoreEvent> result;
  visitMatching(predicate, [&](StoreEvent& event, bool own, std::size_t index, std::size_t count) {
    // The first call carries the total, so the space is reserved once; with no match the visitor
    // is not called and the result stays empty.
    if (index == 0) {
      reserveLarge(result, count);
    }
    // An event that is not ours to keep is still needed by the visitor after this call, so it is
    // copied instead of moved.
    if (own) {
      result.push_back(std::move(event));
    } else {
      result.push_back(event);
    }
  });
  return result;
}

std::optional<StoreEvent> CalendarStore::Impl::firstEventOf(const CalendarItem& item) {
  const Folder* folder = folderNamed(item.calendar);
  if (folder == nullptr || item.state != CalendarItem::State::events || item.components.empty()) {
    return std::nullopt;
  }
  if (const EventComponent* master = item.master()) {
    std::optional<Occurrence> first = firstOccurrence(*master, current_);
    const EventComponent* earliestOverride = nullptr;
    for (const EventComponent& component : item.components) {
      if (component.kind == Kind::override &&
          (earliestOverride == nullptr || component.recurrenceInstant < earliestOverride->recurrenceInstant)) {
        earliestOverride = &component;
      }
    }
    // Both sides are compared by their original place in the series, not by where an override was
    // moved to. If the 1 March occurrence was moved to 9 March, its override still counts as 1
    // March and comes before the one of 8 March. On a tie the override wins, as it replaces that
    // occurrence; it also serves when the rules yield nothing.
    if (earliestOverride != nullptr && (!first || earliestOverride->recurrenceInstant <= first->originalStart)) {
      return makeEvent(*folder, item, *earliestOverride, std::nullopt);
    }
    if (first) {
      return makeEvent(*folder, item, *master, first);
    }
    return std::nullopt;
  }
  // Without a master the earliest start decides, and equal starts keep the component listed first.
  // The check for empty components above makes front() valid.
  const EventComponent* earliest = &item.components.front();
  for (const EventComponent& component : item.components) {
    if (component.start < earliest->start) {
      earliest = &component;
    }
  }
  return makeEvent(*folder, item, *earliest, std::nullopt);
}

CalendarItem* CalendarStore::Impl::itemForIdentifier(std::string_view identifier) {
  // The whole identifier is tried first, so a UID that itself contains a slash is found before any
  // splitting.
  if (const auto found = byIdentifier_.find(std::string(identifier)); found != byIdentifier_.end()) {
    return itemAt(found->second.calendar, found->second.fileName);
  }
  const auto slash = identifier.find('/');
  if (slash == std::string_view::npos) {
    return nullptr;
  }
  // "folder/UID" also finds the holder that kept the bare UID.
  const std::string_view calendar = identifier.substr(0, slash);
  // Only the first slash separates: "work/a/b" means folder "work" and UID "a/b".
  const std::string_view uid = identifier.substr(slash + 1);
  Folder* folder = folderNamed(calendar);
  if (folder == nullptr) {
    return nullptr;
  }
  for (auto& [name, item] : folder->items) {
    // A file that repeats a UID within its folder has an empty eventIdentifier and is passed over,
    // so the file holding the UID is returned.
    if (item->uid == uid && !item->eventIdentifier.empty()) {
      return item.get();
    }
  }
  return nullptr;
}

std::optional<StoreEvent> CalendarStore::Impl::occurrenceOf(const CalendarItem& item, Date occurrenceDate) {
  const Folder* folder = folderNamed(item.calendar);
  if (folder == nullptr) {
    return std::nullopt;
  }
  // Overrides are searched before the series is expanded, so a changed occurrence is returned with
  // its changes and not as the rules would give it.
  for (const EventComponent& component : item.components) {
    if (component.kind == Kind::override && component.recurrenceInstant == occurrenceDate) {
      return makeEvent(*folder, item, component, std::nullopt);
    }
  }
  if (const EventComponent* master = item.master()) {
    // A window of one second is enough to expand, and the comparison then accepts only an
    // occurrence whose original start is exactly the date asked for.
    for (const Occurrence& occurrence :
         occurrencesOf(*master, occurrenceDate, occurrenceDate.addingTimeInterval(1), current_)) {
      if (occurrence.originalStart == occurrenceDate) {
        return makeEvent(*folder, item, *master, occurrence);
      }
    }
    return std::nullopt;
  }
  for (const EventComponent& component : item.components) {
    if (component.kind == Kind::standalone && component.start == occurrenceDate) {
      return makeEvent(*folder, item, component, std::nullopt);
    }
  }
  return std::nullopt;
}

std::optional<StoreCalendar> CalendarStore::Impl::defaultCalendar() {
  // The folders are kept in display order, so this picks the topmost writable calendar, and none
  // if all are read-only.
  for (const Folder& folder : folders_) {
    if (folder.calendar.allowsContentModifications) {
      return folder.calendar;
    }
  }
  return std::nullopt;
}

}  // namespace Platform
