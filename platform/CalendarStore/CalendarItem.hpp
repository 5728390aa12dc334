#pragma once

// The compact index record of one .ics file: what the store shows and how it expands, without the
// file's text or libical tree (a write reads the file again: the disk is the truth).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <libical/ical.h>

#include "platform/Base/Date.hpp"
#include "platform/CalendarStore/IcalSupport.hpp"
#include "platform/CalendarStore/IcalZones.hpp"
#include "platform/CalendarStore/StoreEvent.hpp"
#include "platform/CalendarStore/StoreParticipant.hpp"
#include "platform/CalendarStore/StoreProblem.hpp"
#include "platform/CalendarStore/StoreRecurrenceRule.hpp"
#include "platform/CalendarStore/StoreRecurrenceRules.hpp"
#include "platform/CalendarStore/StoreStructuredLocation.hpp"

namespace Platform {

// The fields of one VEVENT that the store hands out.
struct EventFields {
  std::string title;
  std::optional<std::string> notes, url, location;
  std::optional<StoreStructuredLocation> structuredLocation;
  std::optional<std::string> timeZone;
  StoreEventStatus status = StoreEventStatus::none;
  std::vector<StoreParticipant> attendees;
  std::optional<StoreParticipant> organizer;
};

// One occurrence of a component: its original start (the RECURRENCE-ID it would carry) and times.
struct Occurrence {
  icaltimetype original{};
  Date originalStart, start, end;
};

struct EventComponent {
  enum class Kind { master, override, standalone };

  Kind kind = Kind::standalone;
  std::string uid;
  EventFields fields;
  icaltimetype dtstart{};
  Ical::TimeForm form;
  bool allDay = false;
  Date start, end;               // this component's own (a master: its first instance)
  double durationSeconds = 0;    // timed
  int durationDays = 1;          // all-day
  std::optional<icaltimetype> recurrenceId;
  Date recurrenceInstant;
  bool rangeThisAndFuture = false;
  std::vector<icalrecurrencetype> rules;
  StoreRecurrenceRules storeRules;  // shared with the values handed out
  struct RDate {
    icaltimetype start{};
    std::optional<double> length;  // a PERIOD's own length
  };
  std::vector<RDate> rdates;
  std::vector<Date> exdates;
  std::vector<icaltimetype> exdateDays;  // DATE-valued EXDATEs of a timed series
  // A series whose every rule ends within the step cap: all occurrences, sorted, with the longest
  // length as search margin. Empty pointer for open series (expanded per query).
  std::shared_ptr<const std::vector<Occurrence>> finite;
  double longest = 0;
  std::optional<Date> lastEnd;    // finite series
};

// One file of a calendar folder.
struct CalendarItem {
  enum class State { events, nonEvent, unreadable, tooLarge };

  std::string calendar, fileName;
  Ical::FileSignature signature;
  State state = State::events;
  std::string nonEventKind;
  std::string uid;                 // of the first VEVENT; empty without one
  bool writable = true;
  std::string notWritableReason;
  std::vector<StoreProblem> problems;
  std::vector<EventComponent> components;
  std::string eventIdentifier;     // assigned by the store's index
  bool duplicateUid = false;       // another file of the folder has the same UID (index)

  bool isWritable() const { return writable && !duplicateUid; }

  std::string itemIdentifier() const { return calendar + "/" + fileName; }
  const EventComponent* master() const;
};

struct ParseContext {
  IcalZones& zones;
  icaltimezone* current;
};

// Builds the record of a file from its text.
CalendarItem parseItem(std::string text, std::string calendar, std::string fileName,
                       const Ical::FileSignature& signature, const ParseContext& context);

// Reads one VEVENT into a record (used for files and for edited trees); false when it has no valid
// DTSTART. `unknownZone` is set when a TZID could not be resolved.
bool readEventComponent(icalcomponent* event, icalcomponent* calendar, const ParseContext& context,
                        EventComponent& out, bool& unknownZone);

// The occurrences of a series whose original start or own time meets [from, to), sorted by start.
// Occurrences that overrides replace are included; the caller suppresses them.
std::vector<Occurrence> occurrencesOf(const EventComponent& master, Date from, Date to, icaltimezone* current);
// The first occurrence of a series, if it has one.
std::optional<Occurrence> firstOccurrence(const EventComponent& master, icaltimezone* current);

// The structured form of a rule, with its line.
StoreRecurrenceRule toStoreRule(icalrecurrencetype rule, icaltimezone* current);

// The upper bound of iteration steps per series and query.
inline constexpr int recurrenceStepCap = 100'000;

}  // namespace Platform
