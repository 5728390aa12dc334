// Writes: saving, moving and removing events in their files.

#include "platform/CalendarStore/CalendarStoreImpl.hpp"

namespace Platform {

// Returns a reference into the folder list, so it must not be kept across anything that rebuilds
// that list. The checks depend on fail not returning: each one dereferences what the one before it
// has proved.
CalendarStore::Impl::Folder& CalendarStore::Impl::writableFolder(const StoreEventCalendar& calendar) {
  if (!calendar) {
    fail(CalendarStoreError::Code::calendarNotFound, "The event has no calendar.");
  }
  Folder* folder = folderNamed(calendar->calendarIdentifier);
  if (folder == nullptr) {
    fail(CalendarStoreError::Code::calendarNotFound, "The calendar is no longer available.");
  }
  if (!folder->calendar.allowsContentModifications) {
    fail(CalendarStoreError::Code::calendarReadOnly, "The calendar is read-only.");
  }
  return *folder;
}

// Equal dates pass, so an event of zero length can be saved.
void CalendarStore::Impl::validate(const StoreEvent& event) {
  if (event.endDate < event.startDate) {
    fail(CalendarStoreError::Code::invalidEvent, "The event ends before it starts.");
  }
}

// Finds the indexed item a snapshot came from and makes sure an edit starts from current data.
// Three signatures must agree: the one in the snapshot, the one in the index and the one of the
// file on disk. Callers rely on this check before they change or retire the file.
CalendarItem& CalendarStore::Impl::sourceItem(const StoreEventSnapshotValues& snapshot) {
  CalendarItem* item = itemAt(snapshot.calendar, snapshot.fileName);
  if (item == nullptr) {
    fail(CalendarStoreError::Code::eventNotFound, "The event is no longer in the calendar.");
  }
  const Folder* folder = folderNamed(snapshot.calendar);
  const auto onDisk = Ical::signatureOf(folder->path / snapshot.fileName);
  if (!onDisk || *onDisk != snapshot.signature || item->signature != snapshot.signature) {
    // The index is brought up to date and the change announced before failing, so that a caller
    // who reloads gets the new state and not the same conflict again.
    reindex(snapshot.calendar, snapshot.fileName);
    postChanged();
    fail(CalendarStoreError::Code::conflict,
         "The event was changed by another program; reload it and try again.");
  }
  if (!item->isWritable()) {
    fail(CalendarStoreError::Code::itemNotWritable,
         item->duplicateUid ? std::string("Another file of the calendar has the same UID.") : item->notWritableReason);
  }
  if (!folder->calendar.allowsContentModifications) {
    fail(CalendarStoreError::Code::calendarReadOnly, "The calendar is read-only.");
  }
  return *item;
}

// Parses the file again, because the index holds extracted records and an edit needs the full
// component tree, including properties this store does not model. The caller owns the tree;
// component pointers taken from it are valid only while it lives.
Ical::ComponentPtr CalendarStore::Impl::readTree(const Folder& folder, const CalendarItem& item) {
  std::optional<std::string> text;
  try {
    text = readFileIfExists(folder.path / item.fileName);
  } catch (const FileError& error) {
    fail(CalendarStoreError::Code::io, error.what());
  }
  // The file was there when sourceItem checked it, so a missing file here means it went away in
  // between and counts as a conflict, not as an I/O failure.
  if (!text) {
    fail(CalendarStoreError::Code::conflict, "The event was removed by another program.");
  }
  Ical::ComponentPtr tree = Ical::parse(*text);
  if (!tree || icalcomponent_isa(tree.get()) != ICAL_VCALENDAR_COMPONENT) {
    fail(CalendarStoreError::Code::itemNotWritable, "The calendar file could not be read.");
  }
  return tree;
}

std::string CalendarStore::Impl::fileNameFor(const Folder& folder, const std::string& uid) {
  std::error_code error;
  // The existence test only picks a likely name. Another program can take it before the write,
  // which createIn handles by trying other names.
  if (isSafeFileStem(uid) && !fs::exists(folder.path / (uid + ".ics"), error)) {
    return uid + ".ics";
  }
  return UUID().uuidString() + ".ics";
}

// Tries the preferred name and then up to three random ones. The name returned can differ from the
// one asked for, so callers must index and refresh with the result.
std::string CalendarStore::Impl::createIn(Folder& folder, const std::string& preferredName, const std::string& text) {
  std::string name = preferredName;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (writer_.create(folder.path / name, text)) {
      return name;
    }
    name = UUID().uuidString() + ".ics";
  }
  fail(CalendarStoreError::Code::io, "Could not find a free file name for the event.");
}

// Saves by editing the parsed file, not by writing it anew. The value the caller holds is compared
// with the snapshot it was loaded from, and the differences are applied to a component chosen by
// kind and span. An event without a snapshot is created. On success the caller's event is replaced
// by a fresh one, so it can be saved again.
void CalendarStore::Impl::saveNow(StoreEvent& event, CalendarSpan span) {
  prepare();
  validate(event);
  Folder& target = writableFolder(event.calendar);
  const EditContext context = editContext();
  if (!event.snapshot_) {
    createNew(event, target, context);
    return;
  }
  // A copy, because refreshValue overwrites the event, and its snapshot with it, at the end.
  const StoreEventSnapshotValues snapshot = event.snapshot_->values();
  CalendarItem& item = sourceItem(snapshot);
  Folder& source = *folderNamed(snapshot.calendar);
  Ical::ComponentPtr tree = readTree(source, item);
  icalcomponent* calendar = tree.get();
  const Fields value = fieldsOf(event);
  // The initializer is positional, so its order must follow the members of Fields. These are the
  // values as loaded; applyChanges gets them beside the new ones to tell an edited field from an
  // untouched one.
  const Fields base{snapshot.title,    snapshot.startDate, snapshot.endDate,  snapshot.isAllDay,
                    snapshot.notes,    snapshot.url,       snapshot.location, snapshot.structuredLocation,
                    snapshot.timeZone, snapshot.recurrenceRules};
  const bool rulesChanged = value.recurrenceRules != base.recurrenceRules;
  std::optional<Date> refreshOccurrence;
  std::string refreshUid = snapshot.uid;
  Ical::ComponentPtr splitTree;

  if (snapshot.kind == Kind::standalone || (snapshot.kind == Kind::override && !snapshot.hasMaster)) {
    // A single event (or an orphan override) is changed in place, whatever the span.
    if (snapshot.kind == Kind::override && rulesChanged) {
      fail(CalendarStoreError::Code::invalidSpan, "A single occurrence cannot get repeat rules.");
    }
    icalcomponent* component = snapshot.kind == Kind::override
                                   ? findOverride(calendar, *snapshot.occurrence, context)
                                   : findMaster(calendar);
    if (component == nullptr) {
      fail(CalendarStoreError::Code::conflict, "The event was changed by another program.");
    }
    applyChanges(calendar, component, value, base, false, context);
    touch(component, false);
    // With no date, refreshValue takes the first event of the file, which is what a standalone
    // event needs; an override is looked up by its own occurrence.
    refreshOccurrence = snapshot.kind == Kind::override ? snapshot.occurrence : std::nullopt;
  } else if (span == CalendarSpan::thisEvent) {
    if (rulesChanged) {
      fail(CalendarStoreError::Code::invalidSpan, "Repeat rules can only change for this and future events.");
    }
    // An occurrence that was changed before already has its own component, and a second one for
    // the same instant must not be added.
    icalcomponent* component = findOverride(calendar, *snapshot.occurrence, context);
    if (component == nullptr) {
      // The new override gets the times in base, so applyChanges then sees just the caller's edits
      // as differences.
      component = addOverride(calendar, *snapshot.occurrence, base, context);
    }
    applyChanges(calendar, component, value, base, false, context);
    touch(component, false);
    refreshOccurrence = snapshot.occurrence;
  } else {
    icalcomponent* master = findMaster(calendar);
    const EventComponent* masterRecord = item.master();
    if (master == nullptr || masterRecord == nullptr) {
      fail(CalendarStoreError::Code::conflict, "The event was changed by another program.");
    }
    const auto first = firstOccurrence(*masterRecord, current_);
    // Seconds by which the start moved: from 10:00 to 11:30 gives 5400, and an earlier start gives
    // a negative number.
    const double delta = value.startDate.timeIntervalSince(base.startDate);
    // The original start is compared, not the displayed one, since an override may have moved the
    // first occurrence to another time.
    if (first && first->originalStart == *snapshot.occurrence) {
      // From the first occurrence on: the whole series changes; dates that refer to its
      // occurrences move with its start.
      applyChanges(calendar, master, value, base, false, context);
      // These dates match occurrences by their exact instant. If a 9:00 series moves to 10:00,
      // delta is 3600 and an exclusion at 9:00 must become 10:00; left alone it would match
      // nothing and the deleted occurrence would come back.
      if (delta != 0) {
        shiftTimes(master, calendar, ICAL_EXDATE_PROPERTY, delta, context);
        shiftTimes(master, calendar, ICAL_RDATE_PROPERTY, delta, context);
        for (icalcomponent* component : eventsOf(calendar)) {
          if (component != master) {
            shiftTimes(component, calendar, ICAL_RECURRENCEID_PROPERTY, delta, context);
          }
        }
      }
      touch(master, false);
      if (snapshot.kind == Kind::override) {
        // The recurrence ids were shifted just above, so the override is now found at its old
        // instant plus delta. With a delta of zero this is the plain lookup.
        if (icalcomponent* component = findOverride(calendar, snapshot.occurrence->addingTimeInterval(delta), context)) {
          applyChanges(calendar, component, value, base, false, context);
          touch(component, false);
        }
      }
      refreshOccurrence.reset();
    } else {
      // Trims the old series inside the current tree and returns the new series as a tree of its
      // own. From here on there are two files to write.
      splitTree = splitSeries(calendar, *masterRecord, *snapshot.occurrence, value, base, delta, context);
      refreshUid.clear();
    }
  }

  // Only the calendar identifiers decide whether this is a move; the span does not matter.
  const bool moves = target.calendar.calendarIdentifier != source.calendar.calendarIdentifier;
  if (splitTree) {
    // The new series is written first: a crash in between leaves future occurrences twice, never lost.
    Folder& newHome = moves ? target : source;
    const std::string newUid = icalcomponent_get_uid(findMaster(splitTree.get()));
    // The name is chosen in the folder that will hold the new series, since the same name may be
    // free in one folder and taken in the other.
    const std::string newName = createIn(newHome, fileNameFor(newHome, newUid), serializeChecked(splitTree.get()));
    reindex(newHome.calendar.calendarIdentifier, newName);
    writeBack(source, item, calendar, snapshot);
    postChanged();
    refreshValue(event, newHome.calendar.calendarIdentifier, newName, std::nullopt);
    return;
  }
  if (moves) {
    // The whole file moves, so with a repeating event the master and its overrides go along even
    // if only one occurrence was edited.
    moveItem(source, target, item, serializeChecked(calendar), snapshot, event, refreshOccurrence);
    return;
  }
  // Copied because item refers into the index, and writeBack indexes this very file again.
  const std::string fileName = item.fileName;
  writeBack(source, item, calendar, snapshot);
  postChanged();
  refreshValue(event, source.calendar.calendarIdentifier, fileName, refreshOccurrence);
}

// Puts the edited tree back in place of the file, or retires the file when the edit left nothing
// to show. A series of three occurrences with all three excluded ends that way. The snapshot's
// signature goes along with either write, so the writer knows which state the edit was based on.
void CalendarStore::Impl::writeBack(Folder& folder, const CalendarItem& item, icalcomponent* calendar, const StoreEventSnapshotValues& snapshot) {
  const std::string fileName = item.fileName;
  if (!hasAnyOccurrence(calendar)) {
    writer_.retire(folder.path / fileName, folder.calendar.calendarIdentifier, snapshot.signature);
  } else {
    writer_.replace(folder.path / fileName, folder.calendar.calendarIdentifier, serializeChecked(calendar),
                    snapshot.signature);
  }
  // Runs after the write so that the index takes the signature of the new content; with the old
  // one the next save would end in a conflict.
  reindex(folder.calendar.calendarIdentifier, fileName);
}

// Writes the copy first and retires the source second, so the event is at no point missing from
// both calendars. The index, the signal and the caller's event change only after both steps have
// worked.
void CalendarStore::Impl::moveItem(Folder& source, Folder& target, const CalendarItem& item, const std::string& text,
              const StoreEventSnapshotValues& snapshot, StoreEvent& event, std::optional<Date> refreshOccurrence) {
  const std::string oldName = item.fileName;
  // The old file name is kept if it is free in the target; otherwise createIn picks another, which
  // is why newName is used from here on.
  const std::string newName = createIn(target, oldName, text);
  try {
    writer_.retire(source.path / oldName, source.calendar.calendarIdentifier, snapshot.signature);
  } catch (...) {
    // The source changed meanwhile: the copy just made must not stay as a second event.
    std::error_code ignored;
    // The variant with an error code does not throw, so the failure that led here is the one the
    // caller gets to see.
    fs::remove(target.path / newName, ignored);
    reindex(source.calendar.calendarIdentifier, oldName);
    throw;
  }
  reindex(target.calendar.calendarIdentifier, newName);
  reindex(source.calendar.calendarIdentifier, oldName);
  postChanged();
  refreshValue(event, target.calendar.calendarIdentifier, newName, refreshOccurrence);
}

// Tells whether a file still shows anything after an edit. A standalone event or an override
// counts by itself; only a master has to be expanded, because its exclusions or shortened rules
// can leave it without a single occurrence.
bool CalendarStore::Impl::hasAnyOccurrence(icalcomponent* calendar) {
  const auto events = eventsOf(calendar);
  // A tree without events, such as one whose last orphan override was just removed, is reported as
  // empty, and writeBack retires its file.
  if (events.empty()) {
    return false;
  }
  const ParseContext context = parseContext();
  for (icalcomponent* component : events) {
    EventComponent record;
    bool unknownZone = false;
    if (!readEventComponent(component, calendar, context, record, unknownZone)) {
      return true;  // not ours to judge: keep the file
    }
    if (record.kind != Kind::master || firstOccurrence(record, current_)) {
      return true;
    }
  }
  return false;
}

// Replaces the caller's event with one read from the new index entry, whose snapshot carries the
// new signature. Without this a second save of the same value would be refused as a conflict. If
// the item is not in the index, the event is left as it is.
void CalendarStore::Impl::refreshValue(StoreEvent& event, const std::string& calendar, const std::string& fileName,
                  std::optional<Date> occurrenceDate) {
  CalendarItem* item = itemAt(calendar, fileName);
  if (item == nullptr) {
    return;
  }
  std::optional<StoreEvent> fresh = occurrenceDate ? occurrenceOf(*item, *occurrenceDate) : firstEventOf(*item);
  // The occurrence asked for may no longer exist after the edit, so the first event of the file
  // stands in for it.
  if (!fresh) {
    fresh = firstEventOf(*item);
  }
  if (fresh) {
    event = std::move(*fresh);
  }
}

// Makes the component that stands for one changed occurrence. It starts as a clone of the master,
// so it keeps the UID that ties it to the series and every property the caller did not touch.
icalcomponent* CalendarStore::Impl::addOverride(icalcomponent* calendar, Date occurrence, const Fields& base, const EditContext& context) {
  icalcomponent* master = findMaster(calendar);
  if (master == nullptr) {
    fail(CalendarStoreError::Code::conflict, "The event was changed by another program.");
  }
  const auto form = formOfEvent(master, calendar, context.zones);
  icalcomponent* override = icalcomponent_new_clone(master);
  // With these left in, the override would repeat by itself. An old recurrence id must go too, as
  // a new one is added below.
  for (const icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                       ICAL_EXRULE_PROPERTY, ICAL_RECURRENCEID_PROPERTY}) {
    removeAll(override, kind);
  }
  // The id takes the form of the master's own start, so that readers can match it with the
  // occurrence that the rule produces.
  icalcomponent_add_property(override, timeProperty(ICAL_RECURRENCEID_PROPERTY,
                                                    Ical::inForm(occurrence, *form, context.current), *form));
  // An all-day end is kept as the last second of the day, while iCalendar ends are exclusive:
  // 23:59:59 plus one second gives midnight of the next day.
  const Date end = base.isAllDay ? base.endDate.addingTimeInterval(1) : base.endDate;
  // The clone still has the start of the first occurrence, so the times of this one must be set.
  setTimes(calendar, override, base.startDate, end, base.isAllDay, base.timeZone, form, context);
  touch(override, true);
  // The calendar owns the component from here on; the returned pointer is borrowed.
  icalcomponent_add_component(calendar, override);
  return override;
}

// Cuts a series in two at an occurrence. The new series is a changed copy of the whole calendar
// object, and the old one is shortened in place in the tree passed in. Nothing is written here;
// saveNow writes the returned tree first and the shortened one after it.
Ical::ComponentPtr CalendarStore::Impl::splitSeries(icalcomponent* calendar, const EventComponent& masterRecord, Date occurrence,
                               const Fields& value, const Fields& base, double delta, const EditContext& context) {
  // Cloning the whole object also brings the time zone definitions, so the new file does not
  // depend on the old one.
  Ical::ComponentPtr copy(icalcomponent_new_clone(calendar));
  const std::string newUid = UUID().uuidString();
  icalcomponent* oldMaster = findMaster(calendar);
  icalcomponent* newMaster = findMaster(copy.get());
  // Old master values, for carrying changes into overrides that still had them.
  Fields oldMasterFields;
  oldMasterFields.title = masterRecord.fields.title;
  oldMasterFields.notes = masterRecord.fields.notes;
  oldMasterFields.url = masterRecord.fields.url;
  oldMasterFields.location = masterRecord.fields.location;

  setUid(newMaster, newUid);
  // Must come before the shifts: the occurrence is given in the old times, and shifted dates could
  // fall on the wrong side of it.
  dropDates(newMaster, copy.get(), occurrence, false, context);
  shiftTimes(newMaster, copy.get(), ICAL_EXDATE_PROPERTY, delta, context);
  shiftTimes(newMaster, copy.get(), ICAL_RDATE_PROPERTY, delta, context);
  for (icalproperty* property = icalcomponent_get_first_property(newMaster, ICAL_RRULE_PROPERTY); property != nullptr;
       property = icalcomponent_get_next_property(newMaster, ICAL_RRULE_PROPERTY)) {
    icalrecurrencetype rule = icalproperty_get_rrule(property);
    // A count covers the whole series, so the new part gets what remains: with a count of 10 and a
    // split at the fourth occurrence, three came before and 7 are left. The lower bound of 1
    // matters because libical reads a count of 0 as no count, which would make the series endless.
    if (rule.count > 0) {
      rule.count = std::max(1, rule.count - instancesBefore(rule, masterRecord, occurrence, context.current));
      icalproperty_set_rrule(property, rule);
    }
  }
  // The new series starts at the occurrence, moved by the change; its other fields change as
  // the value's differ from the occurrence it came from.
  const Date newStart = occurrence.addingTimeInterval(delta);
  // The length comes from the edited value. An occurrence at 9:00 whose start moved by an hour and
  // which now lasts 90 minutes runs from 10:00 to 11:30.
  const Date newEnd = newStart.addingTimeInterval(value.endDate.timeIntervalSince(value.startDate));
  // Read before setTimes replaces the start that it describes.
  const auto previousForm = formOfEvent(newMaster, copy.get(), context.zones);
  setTimes(copy.get(), newMaster, newStart, newEnd, value.isAllDay, value.timeZone, previousForm, context);
  // The times were just set from the occurrence, so this base claims the same times as the value;
  // applyChanges then finds differences only in the other fields.
  Fields sameTimes = base;
  sameTimes.startDate = value.startDate;
  sameTimes.endDate = value.endDate;
  sameTimes.isAllDay = value.isAllDay;
  sameTimes.timeZone = value.timeZone;
  applyChanges(copy.get(), newMaster, value, sameTimes, false, context);
  touch(newMaster, true);
  for (icalcomponent* component : eventsOf(copy.get())) {
    // The master has no recurrence id, so the test below would remove it.
    if (component == newMaster) {
      continue;
    }
    const auto instant = recurrenceInstantOf(component, copy.get(), context);
    // Overrides before the split belong to the old series. The loop over the old calendar further
    // down uses the opposite test, so an override with a readable instant ends up in exactly one
    // of the two.
    if (!instant || *instant < occurrence) {
      removeComponent(copy.get(), component);
      continue;
    }
    // An override belongs to its series by UID, so it has to follow the master to the new one.
    setUid(component, newUid);
    shiftTimes(component, copy.get(), ICAL_RECURRENCEID_PROPERTY, delta, context);
    // A field the override had from the master follows the master's change.
    const auto carry = [&](icalproperty_kind kind, const std::optional<std::string>& oldValue,
                           const std::optional<std::string>& newValue, const std::optional<std::string>& baseValue) {
      // Only a field the user edited is carried. If the title goes from Standup to Sync, an
      // override still titled Standup becomes Sync, while one titled Retro keeps its own title.
      if (newValue == baseValue) {
        return;
      }
      icalproperty* property = icalcomponent_get_first_property(component, kind);
      // A missing property stays apart from an empty one, so that an override without the field
      // matches a master without it.
      const std::optional<std::string> current =
          property != nullptr && icalproperty_get_value_as_string(property) != nullptr
              ? std::optional<std::string>(icalvalue_get_text(icalproperty_get_value(property)) != nullptr
                                               ? icalvalue_get_text(icalproperty_get_value(property))
                                               : "")
              : std::nullopt;
      if (current == oldValue) {
        setText(component, kind, newValue);
      }
    };
    carry(ICAL_SUMMARY_PROPERTY, oldMasterFields.title, value.title, base.title);
    carry(ICAL_DESCRIPTION_PROPERTY, oldMasterFields.notes, value.notes, base.notes);
    carry(ICAL_LOCATION_PROPERTY, oldMasterFields.location, value.location, base.location);
    touch(component, false);
  }
  // The old series ends before the occurrence.
  truncateRules(oldMaster, calendar, occurrence, context);
  // Shortening the rules does not touch overrides, which are components of their own and would
  // still show after the end of the series.
  for (icalcomponent* component : eventsOf(calendar)) {
    const auto instant = recurrenceInstantOf(component, calendar, context);
    if (instant && *instant >= occurrence) {
      removeComponent(calendar, component);
    }
  }
  touch(oldMaster, false);
  return copy;
}

// Builds a calendar object with one event and stores it under a new UID, which is also the
// preferred file name. The empty Fields as base make each value the caller has set count as a
// change.
void CalendarStore::Impl::createNew(StoreEvent& event, Folder& target, const EditContext& context) {
  const std::string uid = UUID().uuidString();
  Ical::ComponentPtr calendar(newCalendarObject());
  icalcomponent* component = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_component(calendar.get(), component);
  setUid(component, uid);
  const Fields value = fieldsOf(event);
  applyChanges(calendar.get(), component, value, Fields{}, true, context);
  setText(component, ICAL_SUMMARY_PROPERTY, value.title);
  touch(component, true);
  // Zones first, then the event, as other writers order them.
  const std::string text = serializeChecked(calendar.get());
  const std::string name = createIn(target, uid + ".ics", text);
  reindex(target.calendar.calendarIdentifier, name);
  postChanged();
  refreshValue(event, target.calendar.calendarIdentifier, name, std::nullopt);
}

// Removes by the same snapshot check as saving. Depending on kind and span it retires the file,
// takes out one component, excludes one occurrence or shortens the series. The caller's event is
// const and keeps its old snapshot, so using it again fails in sourceItem.
void CalendarStore::Impl::removeNow(const StoreEvent& event, CalendarSpan span) {
  prepare();
  if (!event.snapshot_) {
    fail(CalendarStoreError::Code::eventNotFound, "The event was never saved.");
  }
  const StoreEventSnapshotValues snapshot = event.snapshot_->values();
  CalendarItem& item = sourceItem(snapshot);
  Folder& folder = *folderNamed(snapshot.calendar);
  const std::string fileName = item.fileName;
  const EditContext context = editContext();
  const auto retireWhole = [&] {
    writer_.retire(folder.path / fileName, folder.calendar.calendarIdentifier, snapshot.signature);
    reindex(folder.calendar.calendarIdentifier, fileName);
    postChanged();
  };
  // The file holds nothing else to keep, so it goes without being parsed, whatever the span.
  if (snapshot.kind == Kind::standalone) {
    retireWhole();
    return;
  }
  Ical::ComponentPtr tree = readTree(folder, item);
  icalcomponent* calendar = tree.get();
  const Date occurrence = *snapshot.occurrence;
  // An orphan override has no rule behind it, so taking out its component is enough. Other orphans
  // in the file stay, and writeBack retires the file if this was the last one.
  if (!snapshot.hasMaster) {
    if (icalcomponent* component = findOverride(calendar, occurrence, context)) {
      removeComponent(calendar, component);
    }
  } else if (span == CalendarSpan::thisEvent) {
    icalcomponent* master = findMaster(calendar);
    if (master == nullptr) {
      fail(CalendarStoreError::Code::conflict, "The event was changed by another program.");
    }
    const auto form = formOfEvent(master, calendar, context.zones);
    // Both steps are needed. The exclusion alone would leave a changed occurrence showing through
    // its override, and removing the override alone would bring back the occurrence the rule
    // produces.
    icalcomponent_add_property(master, timeProperty(ICAL_EXDATE_PROPERTY,
                                                    Ical::inForm(occurrence, *form, context.current), *form));
    touch(master, false);
    if (icalcomponent* component = findOverride(calendar, occurrence, context)) {
      removeComponent(calendar, component);
    }
  } else {
    const EventComponent* masterRecord = item.master();
    const auto first = masterRecord != nullptr ? firstOccurrence(*masterRecord, current_) : std::nullopt;
    // Nothing comes before the occurrence, so no series would be left. For a series from 3 March,
    // removing from 3 March on retires the file, while removing from 10 March on shortens it.
    if (!first || first->originalStart >= occurrence) {
      retireWhole();
      return;
    }
    icalcomponent* master = findMaster(calendar);
    truncateRules(master, calendar, occurrence, context);
    for (icalcomponent* component : eventsOf(calendar)) {
      const auto instant = recurrenceInstantOf(component, calendar, context);
      if (instant && *instant >= occurrence) {
        removeComponent(calendar, component);
      }
    }
    touch(master, false);
  }
  // The file can still be retired here, for example when the exclusion just added hit the last
  // remaining occurrence.
  writeBack(folder, item, calendar, snapshot);
  postChanged();
}

}  // namespace Platform
