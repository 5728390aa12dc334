#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/CalendarStore/StoreCalendar.hpp"
#include "platform/CalendarStore/StoreEventCalendar.hpp"
#include "platform/CalendarStore/StoreParticipant.hpp"
#include "platform/CalendarStore/StoreRecurrenceRules.hpp"
#include "platform/CalendarStore/StoreStructuredLocation.hpp"

namespace Platform {

enum class StoreEventStatus { none = 0, confirmed = 1, tentative = 2, canceled = 3 };

// One occurrence of an event, as a value. The identity, status and participants are read only:
// the store reports them and never writes them back. The public fields are what a caller may change;
// saving compares them with the snapshot taken when the value was handed out.
class StoreEvent {
 public:
  // The values the store fills in when it hands an event out (and tests when they build one).
  struct ReadOnlyFields {
    std::string eventIdentifier = {};  // the UID, "folder/UID" for a duplicate, empty without UID
    std::string calendarItemIdentifier = {};          // "folder/file.ics"
    std::string calendarItemExternalIdentifier = {};  // the UID as written
    std::optional<Date> occurrenceDate = {};          // original start within the series
    bool isDetached = false;                          // an override exists for this occurrence
    bool hasRecurrenceRules = false;
    StoreEventStatus status = StoreEventStatus::none;
    std::vector<StoreParticipant> attendees = {};
    std::optional<StoreParticipant> organizer = {};
  };

  StoreEvent() = default;
  explicit StoreEvent(ReadOnlyFields fields)
      : occurrenceDate_(fields.occurrenceDate), readOnly_(std::make_shared<const ReadOnlyFields>(std::move(fields))) {}

  // identity (read only)
  const std::string& eventIdentifier() const { return readOnly().eventIdentifier; }
  const std::string& calendarItemIdentifier() const { return readOnly().calendarItemIdentifier; }
  const std::string& calendarItemExternalIdentifier() const { return readOnly().calendarItemExternalIdentifier; }
  const std::optional<Date>& occurrenceDate() const { return occurrenceDate_; }
  bool isDetached() const { return readOnly().isDetached; }
  bool hasRecurrenceRules() const { return readOnly().hasRecurrenceRules; }
  // read only
  StoreEventStatus status() const { return readOnly().status; }
  const std::vector<StoreParticipant>& attendees() const { return readOnly().attendees; }
  const std::optional<StoreParticipant>& organizer() const { return readOnly().organizer; }

  // writable, compared with the snapshot taken when the value was handed out
  StoreEventCalendar calendar;
  std::string title;
  Date startDate, endDate;  // all-day: local midnight … 23:59:59 of the last day
  bool isAllDay = false;
  std::optional<std::string> notes;
  std::optional<std::string> url;
  std::optional<std::string> location;  // plain text write
  std::optional<StoreStructuredLocation> structuredLocation;
  std::optional<std::string> timeZone;  // TZID for timed events; none = floating
  StoreRecurrenceRules recurrenceRules;

 private:
  friend class CalendarStore;
  struct Snapshot;  // field values, item, file signature, (UID, RECURRENCE-ID); defined by the store

  const ReadOnlyFields& readOnly() const {
    static const ReadOnlyFields none;
    return readOnly_ ? *readOnly_ : none;
  }

  // The occurrences of a series differ only in their date among these fields, so they share the
  // rest (its own occurrenceDate is not read).
  std::optional<Date> occurrenceDate_;
  std::shared_ptr<const ReadOnlyFields> readOnly_;
  std::shared_ptr<const Snapshot> snapshot_;
};

}  // namespace Platform
