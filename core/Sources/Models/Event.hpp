#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/CalendarSource.hpp"
#include "core/Sources/Models/EventAutoDeclineMode.hpp"
#include "core/Sources/Models/EventRecurrence.hpp"
#include "core/Sources/Models/EventStatus.hpp"
#include "core/Sources/Models/EventType.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "core/Sources/Models/RecurrenceLines.hpp"
#include "core/Sources/Models/SharedParticipant.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonDateForm.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Platform {
class StoreEvent;
}

namespace ZelCore {

// One occurrence of a calendar event from either provider, the one event record of the program.
// An occurrence of a series is its own value and names the series in `recurringEventId` and its
// place in the series in `originalStartTime`. A plain value: every field can change.
struct Event {
  // The arguments of a new event, in the order providers pass them. Everything not defaulted here
  // must be given, absent optionals as std::nullopt (the compiler's missing-initializer warning
  // catches a forgotten one); a new event has no `originalStartTime` (the builders that know it set
  // it after).
  struct Init {
    std::optional<EventAutoDeclineMode> autoDeclineMode;
    std::vector<Participant> attendees;
    std::string calendarID;
    std::string color;
    std::optional<Participant> creator;
    Platform::Date endDate;
    std::string eventID;
    std::string id;
    bool isAllDay;
    std::optional<std::string> location;
    std::string notes;
    std::optional<Participant> organizer;
    int position = 0;
    std::optional<std::vector<std::string>> recurrence;
    std::optional<std::string> recurringEventId;
    CalendarSource source;
    Platform::Date startDate;
    EventStatus status;
    std::string title;
    EventType type;
    std::optional<std::string> url;
    std::vector<std::string> tags = {};
    std::optional<bool> guestsCanModify = std::nullopt;
    std::optional<bool> isLocked = std::nullopt;
  };

  // The replacements of `copy`. A field left out keeps the copied value. For optional fields the
  // outer optional says whether to replace, the inner one is the new value, so
  // `.location = std::optional<std::string>()` clears the location while leaving `.location` out
  // keeps it.
  struct Changes {
    std::optional<std::optional<EventAutoDeclineMode>> autoDeclineMode = {};
    std::optional<std::vector<Participant>> attendees = {};
    std::optional<std::string> calendarID = {};
    std::optional<std::string> color = {};
    std::optional<std::optional<Participant>> creator = {};
    std::optional<Platform::Date> endDate = {};
    std::optional<std::string> eventID = {};
    std::optional<std::string> id = {};
    std::optional<bool> isAllDay = {};
    std::optional<std::optional<std::string>> location = {};
    std::optional<std::string> notes = {};
    std::optional<std::optional<Participant>> organizer = {};
    std::optional<std::optional<std::vector<std::string>>> recurrence = {};
    std::optional<std::optional<std::string>> recurringEventId = {};
    std::optional<CalendarSource> source = {};
    std::optional<Platform::Date> startDate = {};
    std::optional<EventStatus> status = {};
    std::optional<std::string> title = {};
    std::optional<EventType> type = {};
    std::optional<std::optional<std::string>> url = {};
    std::optional<std::vector<std::string>> tags = {};
    std::optional<std::optional<bool>> guestsCanModify = {};
    std::optional<std::optional<bool>> isLocked = {};
  };

  Event();
  // Copies, moves and comparisons are compiled once, in this type's own file: an event is
  // copied and compared in most of the program's files, and each would otherwise carry its own copy
  // of these member-by-member functions.
  Event(const Event&);
  Event(Event&&) noexcept;
  Event& operator=(const Event&);
  Event& operator=(Event&&) noexcept;
  ~Event();
  explicit Event(Init init);

  // From the local calendar store. `id` is the key the provider gives this occurrence; without one
  // a new random UUID is used.
  static Event fromEventKit(const Platform::StoreEvent& event, std::optional<std::string> id = std::nullopt);

  // The fields, in declaration order (25).
  std::optional<EventAutoDeclineMode> autoDeclineMode;
  std::vector<Participant> attendees;
  std::string calendarID;
  std::string color;
  SharedParticipant creator;  // shared by the copies of an event, as the organizer
  Platform::Date endDate;
  std::string id;  // the key of keyed collections, unique among all events held
  std::string eventID;  // the provider's identifier, shared by the occurrences of a series
  bool isAllDay = false;
  std::optional<std::string> location;
  std::string notes;
  SharedParticipant organizer;  // shared by the occurrences of a series
  int position = 0;
  std::vector<std::string> tags;
  std::optional<bool> guestsCanModify;
  std::optional<bool> isLocked;
  RecurrenceLines recurrence;  // RRULE lines of the series, shared by the copies of an event
  std::optional<std::string> recurringEventId;
  std::optional<Platform::Date> originalStartTime;
  CalendarSource source;
  Platform::Date startDate;
  EventStatus status = EventStatus::confirmed;
  std::string title;
  EventType type = EventType::defaultEvent;
  std::optional<std::string> url;  // absolute URL text; also the meeting link

  // A copy with the given fields replaced. `position` always comes from this event, and so does
  // `originalStartTime`: a copy of an occurrence stays that occurrence of its series.
  Event copy(const Changes& changes) const;
  Event copy() const { return *this; }

  // What the provider addresses the event by: `id` for Google, `eventID` for the local store.
  const std::string& providerEventID() const;
  bool isRecurring() const;
  bool isRecurringOccurrence() const;
  // The first repeat rule line, parsed; later lines are ignored.
  std::optional<EventRecurrence> recurrenceRule() const;

  bool operator==(const Event&) const;

  // The 25 keys named after the fields; optional ones only when present. Dates take the given
  // form: by default seconds since the reference date, the form of every document the program
  // keeps to itself; the event cache and the widgets' data use ISO 8601.
  Platform::Json toJson(Platform::JsonDateForm dates = Platform::JsonDateForm::referenceSeconds) const;
  // Fails as a whole (Platform::JsonError naming the key) on a missing required key, a value of the
  // wrong kind (a date not in the given form too), an unknown status, type or decline mode, or a
  // malformed participant or source.
  static Event decode(const Platform::Json& json,
                      Platform::JsonDateForm dates = Platform::JsonDateForm::referenceSeconds);
};

}  // namespace ZelCore
