#pragma once

// The calendar store's inside, shared by the files of its jobs: the values it hands out, the
// helpers that read the calendar folders and edit libical trees, and `CalendarStore::Impl`, whose
// members are defined by job (CalendarStore+Loading.cpp, +Values, +Writes, +Watching; the access
// checks beside the public face in CalendarStore.cpp). Included by those files only.

#include "platform/CalendarStore/CalendarStore.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <fmt/format.h>

#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/CalendarStore/CalendarFileIndex.hpp"
#include "platform/CalendarStore/CalendarFileWriter.hpp"
#include "platform/CalendarStore/CalendarFolderWatcher.hpp"
#include "platform/CalendarStore/CalendarItem.hpp"
#include "platform/CalendarStore/IcalSupport.hpp"
#include "platform/CalendarStore/IcalZones.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform {

namespace fs = std::filesystem;
using Kind = EventComponent::Kind;

// What a handed-out value looked like, and which file version and component it came from.
struct StoreEventSnapshotValues {
  std::string calendar, fileName;
  Ical::FileSignature signature;
  std::string uid;
  Kind kind = Kind::standalone;
  std::optional<Date> occurrence;  // original start, for occurrences of a series and overrides
  bool hasMaster = false;
  // the writable fields as handed out
  std::string title;
  Date startDate, endDate;
  bool isAllDay = false;
  std::optional<std::string> notes, url, location;
  std::optional<StoreStructuredLocation> structuredLocation;
  std::optional<std::string> timeZone;
  StoreRecurrenceRules recurrenceRules;
};

// The occurrences of one component differ only in their times: they share everything else, and
// the snapshots of a series' occurrences in one query are allocated together.
struct StoreEvent::Snapshot {
  std::shared_ptr<const StoreEventSnapshotValues> shared;
  std::optional<Date> occurrence;
  Date startDate, endDate;

  StoreEventSnapshotValues values() const {
    StoreEventSnapshotValues all = *shared;
    all.occurrence = occurrence;
    all.startDate = startDate;
    all.endDate = endDate;
    return all;
  }
};

namespace CalendarStoreDetail {

constexpr std::int64_t maximumItemSize = 10 * 1024 * 1024;
constexpr auto pollInterval = std::chrono::seconds(30);
constexpr auto debounceCap = std::chrono::seconds(2);

// Reserves room for `count` values. A query over years fills tens of megabytes at once; fresh
// memory of that size is asked for in huge pages, which the kernel maps in one fault each instead
// of one per small page (those faults cost more than building the values).
template <class T>
inline void reserveLarge(std::vector<T>& values, std::size_t count) {
  values.reserve(count);
  constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
  if (values.capacity() * sizeof(T) < 4 * hugePage) {
    return;
  }
  const auto begin = (reinterpret_cast<std::uintptr_t>(values.data()) + hugePage - 1) & ~(hugePage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(values.data() + values.capacity()) & ~(hugePage - 1);
  if (end > begin) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint: failure changes nothing
  }
}

[[noreturn]] inline void fail(CalendarStoreError::Code code, const std::string& description) {
  throw CalendarStoreError(code, description);
}

inline std::string trimmed(std::string text) {
  const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) {
    text.pop_back();
  }
  std::size_t start = 0;
  while (start < text.size() && isSpace(static_cast<unsigned char>(text[start]))) {
    ++start;
  }
  return text.substr(start);
}

inline std::optional<std::string> readSmallFile(const fs::path& path) {
  try {
    if (auto text = readFileIfExists(path)) {
      return trimmed(std::move(*text));
    }
  } catch (const FileError&) {
  }
  return std::nullopt;
}

// The rest of an open calendar file, read in as few reads as its size allows (the signature's
// size is known already); nothing when it cannot be read. A file that grew since it was measured
// is read to its end all the same.
inline std::optional<std::string> readOpenFile(int descriptor, std::int64_t expectedSize) {
  std::string text;
  text.resize(static_cast<std::size_t>(std::max<std::int64_t>(expectedSize, 0)) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) {
      text.resize(text.size() * 2);
    }
    const ssize_t count = ::read(descriptor, text.data() + used, text.size() - used);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) break;
    used += static_cast<std::size_t>(count);
  }
  text.resize(used);
  return text;
}

// The whole of a calendar file (`name` in the open folder `directory`, or a path with AT_FDCWD),
// read with one open; nothing when it cannot be opened or read.
inline std::optional<std::string> readItemFile(int directory, const char* name, std::int64_t expectedSize) {
  const int descriptor = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::nullopt;
  }
  auto text = readOpenFile(descriptor, expectedSize);
  ::close(descriptor);
  return text;
}

inline std::optional<StoreColor> parseColor(std::string_view text) {
  if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) {
    return std::nullopt;
  }
  const auto channel = [&](std::size_t at) -> std::optional<std::uint8_t> {
    int value = 0;
    for (std::size_t k = at; k < at + 2; ++k) {
      const char c = text[k];
      int digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return std::nullopt;
      }
      value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
  };
  const auto red = channel(1), green = channel(3), blue = channel(5);
  const auto alpha = text.size() == 9 ? channel(7) : std::optional<std::uint8_t>(255);
  if (!red || !green || !blue || !alpha) {
    return std::nullopt;
  }
  return StoreColor{*red, *green, *blue, *alpha};
}

// A calendar without a "color" file still gets a steady colour, chosen by its name.
inline StoreColor fallbackColor(std::string_view identifier) {
  static constexpr StoreColor palette[] = {{0x3A, 0x87, 0xFD, 255}, {0x34, 0xC7, 0x59, 255}, {0xFF, 0x95, 0x00, 255},
                                           {0xAF, 0x52, 0xDE, 255}, {0xFF, 0x2D, 0x55, 255}, {0x5A, 0xC8, 0xFA, 255}};
  std::size_t hash = 0;
  for (const char c : identifier) {
    hash = hash * 31 + static_cast<unsigned char>(c);
  }
  return palette[hash % std::size(palette)];
}

inline bool isCalendarFileName(std::string_view name) {
  if (name.starts_with('.') || name.ends_with(".tmp") || name.size() <= 4) {
    return false;
  }
  return Ical::lowercased(name.substr(name.size() - 4)) == ".ics";
}

// A UID from outside must never choose a path: only its safe characters make a file name.
inline bool isSafeFileStem(std::string_view stem) {
  if (stem.empty() || stem.size() > 200 || stem.starts_with('.')) {
    return false;
  }
  return std::all_of(stem.begin(), stem.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '@';
  });
}

inline bool overlapsWindow(Date start, Date end, Date from, Date to) {
  if (start == end) {
    return from <= start && start < to;
  }
  return start < to && end > from;
}

inline double unixSeconds(Date date) { return date.timeIntervalSince1970(); }

// ---- edits of libical trees -------------------------------------------------------------------

struct EditContext {
  IcalZones& zones;
  icaltimezone* current;
  std::string currentZone;
};

inline void removeAll(icalcomponent* component, icalproperty_kind kind) {
  for (icalproperty* property = icalcomponent_get_first_property(component, kind); property != nullptr;) {
    icalproperty* next = icalcomponent_get_next_property(component, kind);
    icalcomponent_remove_property(component, property);
    icalproperty_free(property);
    property = next;
  }
}

inline void removeX(icalcomponent* component, std::string_view name) {
  std::vector<icalproperty*> doomed;
  for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); property != nullptr;
       property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
    const char* xname = icalproperty_get_x_name(property);
    if (xname != nullptr && std::string_view(xname) == name) {
      doomed.push_back(property);
    }
  }
  for (icalproperty* property : doomed) {
    icalcomponent_remove_property(component, property);
    icalproperty_free(property);
  }
}

inline void setText(icalcomponent* event, icalproperty_kind kind, const std::optional<std::string>& value) {
  removeAll(event, kind);
  if (!value) {
    return;
  }
  icalproperty* property = icalproperty_new(kind);
  icalproperty_set_value(property, kind == ICAL_URL_PROPERTY ? icalvalue_new_uri(value->c_str())
                                                             : icalvalue_new_text(value->c_str()));
  icalcomponent_add_property(event, property);
}

inline const char* tzidParameter(icalproperty* property) {
  icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  return parameter != nullptr ? icalparameter_get_tzid(parameter) : nullptr;
}

// A time property's value with its zone resolved through the file.
inline icaltimetype resolvedTime(icaltimetype time, icalproperty* property, icalcomponent* calendar, IcalZones& zones) {
  if (time.is_date != 0 || icaltime_is_utc(time) != 0) {
    return time;
  }
  time.zone = nullptr;
  if (const char* tzid = tzidParameter(property)) {
    time.zone = zones.resolve(tzid, calendar);
  }
  return time;
}

inline icalproperty* timeProperty(icalproperty_kind kind, const icaltimetype& time, const Ical::TimeForm& form) {
  icalproperty* property = nullptr;
  switch (kind) {
    case ICAL_DTSTART_PROPERTY:
      property = icalproperty_new_dtstart(time);
      break;
    case ICAL_DTEND_PROPERTY:
      property = icalproperty_new_dtend(time);
      break;
    case ICAL_RECURRENCEID_PROPERTY:
      property = icalproperty_new_recurrenceid(time);
      break;
    default:
      property = icalproperty_new_exdate(time);
      break;
  }
  Ical::setTimeParameters(property, form);
  return property;
}

inline void ensureVTimeZone(icalcomponent* calendar, const Ical::TimeForm& form, Date near) {
  if (form.kind != Ical::TimeForm::Kind::zoned || calendar == nullptr) {
    return;
  }
  for (icalcomponent* vtimezone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
       vtimezone != nullptr; vtimezone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
    icalproperty* id = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    if (id != nullptr && icalproperty_get_tzid(id) != nullptr && form.tzid == icalproperty_get_tzid(id)) {
      return;
    }
  }
  const std::string identifier = IcalZones::systemIdentifier(form.tzid);
  if (identifier.empty()) {
    return;
  }
  if (icalcomponent* vtimezone = IcalZones::compactVTimeZone(identifier, unixSeconds(near))) {
    // Zones go before the events, as most writers place them.
    icalcomponent_add_component(calendar, vtimezone);
  }
}

// Writes the start and end of an event. Returns the form the start was written in.
inline Ical::TimeForm setTimes(icalcomponent* calendar, icalcomponent* event, Date start, Date end, bool allDay,
                        const std::optional<std::string>& timeZone, const std::optional<Ical::TimeForm>& previous,
                        const EditContext& context) {
  removeAll(event, ICAL_DTSTART_PROPERTY);
  removeAll(event, ICAL_DTEND_PROPERTY);
  removeAll(event, ICAL_DURATION_PROPERTY);
  Ical::TimeForm form;
  if (allDay) {
    form.kind = Ical::TimeForm::Kind::date;
    icaltimetype startDay = Ical::inForm(start, form, context.current);
    icaltimetype endDay = Ical::inForm(end.addingTimeInterval(-1), form, context.current);
    icaltime_adjust(&endDay, 1, 0, 0, 0);
    if (icaltime_compare_date_only(endDay, startDay) <= 0) {
      endDay = startDay;
      icaltime_adjust(&endDay, 1, 0, 0, 0);
    }
    icalcomponent_add_property(event, timeProperty(ICAL_DTSTART_PROPERTY, startDay, form));
    icalcomponent_add_property(event, timeProperty(ICAL_DTEND_PROPERTY, endDay, form));
    return form;
  }
  if (timeZone) {
    const bool sameAsBefore = previous && previous->kind == Ical::TimeForm::Kind::zoned &&
                              (previous->tzid == *timeZone || IcalZones::systemIdentifier(previous->tzid) == *timeZone);
    if (sameAsBefore) {
      form = *previous;
    } else if (*timeZone == "UTC") {
      form.kind = Ical::TimeForm::Kind::utc;
    } else {
      const std::string identifier = IcalZones::systemIdentifier(*timeZone);
      icaltimezone* zone = identifier.empty() ? nullptr : context.zones.system(identifier);
      if (zone == nullptr) {
        fail(CalendarStoreError::Code::invalidEvent, fmt::format("The time zone \"{}\" is unknown.", *timeZone));
      }
      if (zone == icaltimezone_get_utc_timezone()) {
        form.kind = Ical::TimeForm::Kind::utc;
      } else {
        form.kind = Ical::TimeForm::Kind::zoned;
        form.tzid = identifier;
        form.zone = zone;
      }
    }
  } else if (previous && previous->kind == Ical::TimeForm::Kind::floating) {
    form.kind = Ical::TimeForm::Kind::floating;
  } else {
    // A new timed start (or one that was all-day) takes the current zone.
    form.kind = Ical::TimeForm::Kind::zoned;
    form.tzid = context.currentZone;
    form.zone = context.current;
    if (context.current == icaltimezone_get_utc_timezone()) {
      form = Ical::TimeForm{Ical::TimeForm::Kind::utc, {}, nullptr};
    }
  }
  ensureVTimeZone(calendar, form, start);
  icalcomponent_add_property(event, timeProperty(ICAL_DTSTART_PROPERTY, Ical::inForm(start, form, context.current), form));
  icalcomponent_add_property(event, timeProperty(ICAL_DTEND_PROPERTY, Ical::inForm(end, form, context.current), form));
  return form;
}

inline icalrecurrencetype_frequency icalFrequency(RecurrenceFrequency frequency) {
  switch (frequency) {
    case RecurrenceFrequency::weekly:
      return ICAL_WEEKLY_RECURRENCE;
    case RecurrenceFrequency::monthly:
      return ICAL_MONTHLY_RECURRENCE;
    case RecurrenceFrequency::yearly:
      return ICAL_YEARLY_RECURRENCE;
    case RecurrenceFrequency::hourly:
      return ICAL_HOURLY_RECURRENCE;
    case RecurrenceFrequency::minutely:
      return ICAL_MINUTELY_RECURRENCE;
    case RecurrenceFrequency::secondly:
      return ICAL_SECONDLY_RECURRENCE;
    case RecurrenceFrequency::daily:
      break;
  }
  return ICAL_DAILY_RECURRENCE;
}

template <std::size_t N>
inline void fillList(short (&target)[N], const std::vector<int>& values) {
  std::size_t index = 0;
  for (; index < values.size() && index + 1 < N; ++index) {
    target[index] = static_cast<short>(values[index]);
  }
  target[index] = ICAL_RECURRENCE_ARRAY_MAX;
}

inline bool sameStructure(StoreRecurrenceRule a, StoreRecurrenceRule b) {
  a.rrule.clear();
  b.rrule.clear();
  return a == b;
}

inline icalrecurrencetype icalRule(const StoreRecurrenceRule& rule, icaltimezone* current) {
  // The line as read is kept when the structured fields still say the same (nothing is lost that
  // the structure has no field for, such as WKST or BYHOUR).
  if (!rule.rrule.empty()) {
    std::string line = rule.rrule;
    if (line.starts_with("RRULE:")) {
      line.erase(0, 6);
    }
    const icalrecurrencetype parsed = icalrecurrencetype_from_string(line.c_str());
    if (parsed.freq != ICAL_NO_RECURRENCE && sameStructure(toStoreRule(parsed, current), rule)) {
      return parsed;
    }
  }
  icalrecurrencetype result;
  icalrecurrencetype_clear(&result);
  result.freq = icalFrequency(rule.frequency);
  result.interval = static_cast<short>(std::max(1, rule.interval));
  if (rule.recurrenceEnd) {
    if (rule.recurrenceEnd->endDate) {
      result.until = icaltime_from_timet_with_zone(static_cast<time_t>(unixSeconds(*rule.recurrenceEnd->endDate)), 0,
                                                   icaltimezone_get_utc_timezone());
    } else if (rule.recurrenceEnd->occurrenceCount > 0) {
      result.count = rule.recurrenceEnd->occurrenceCount;
    }
  }
  std::size_t index = 0;
  for (; index < rule.daysOfTheWeek.size() && index + 1 < ICAL_BY_DAY_SIZE; ++index) {
    const RecurrenceDayOfWeek& day = rule.daysOfTheWeek[index];
    const int position = day.weekNumber;
    const int magnitude = std::clamp(day.dayOfTheWeek, 1, 7) + 8 * std::abs(position);
    result.by_day[index] = static_cast<short>(position < 0 ? -magnitude : magnitude);
  }
  result.by_day[index] = ICAL_RECURRENCE_ARRAY_MAX;
  fillList(result.by_month_day, rule.daysOfTheMonth);
  fillList(result.by_month, rule.monthsOfTheYear);
  fillList(result.by_week_no, rule.weeksOfTheYear);
  fillList(result.by_year_day, rule.daysOfTheYear);
  fillList(result.by_set_pos, rule.setPositions);
  return result;
}

inline void setRules(icalcomponent* event, const StoreRecurrenceRules& rules, icaltimezone* current) {
  removeAll(event, ICAL_RRULE_PROPERTY);
  for (const StoreRecurrenceRule& rule : rules) {
    icalcomponent_add_property(event, icalproperty_new_rrule(icalRule(rule, current)));
  }
}

inline void touch(icalcomponent* event, bool isNew) {
  const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
  removeAll(event, ICAL_DTSTAMP_PROPERTY);
  removeAll(event, ICAL_LASTMODIFIED_PROPERTY);
  icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
  icalcomponent_add_property(event, icalproperty_new_lastmodified(now));
  // A component without a revision is at revision 0; every change written raises it, so a peer
  // that reads the file sees the change as newer (a new component starts at 0).
  std::optional<int> sequence;
  if (icalproperty* property = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY)) {
    sequence = std::max(icalproperty_get_sequence(property), 0);
  }
  removeAll(event, ICAL_SEQUENCE_PROPERTY);
  icalcomponent_add_property(event, icalproperty_new_sequence(isNew && !sequence ? 0 : sequence.value_or(0) + 1));
  if (isNew) {
    removeAll(event, ICAL_CREATED_PROPERTY);
    icalcomponent_add_property(event, icalproperty_new_created(now));
  }
}

// The writable fields of a value (the value's own, or as handed out).
struct Fields {
  std::string title;
  Date startDate, endDate;
  bool isAllDay = false;
  std::optional<std::string> notes, url, location;
  std::optional<StoreStructuredLocation> structuredLocation;
  std::optional<std::string> timeZone;
  StoreRecurrenceRules recurrenceRules;
};

inline Fields fieldsOf(const StoreEvent& event) {
  return Fields{event.title,    event.startDate, event.endDate,  event.isAllDay, event.notes,
                event.url,      event.location,  event.structuredLocation, event.timeZone, event.recurrenceRules};
}

inline bool timesDiffer(const Fields& a, const Fields& b) {
  return a.startDate != b.startDate || a.endDate != b.endDate || a.isAllDay != b.isAllDay || a.timeZone != b.timeZone;
}

inline std::optional<Ical::TimeForm> formOfEvent(icalcomponent* event, icalcomponent* calendar, IcalZones& zones) {
  icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
  if (dtstart == nullptr) {
    return std::nullopt;
  }
  const icaltimetype time = resolvedTime(icalproperty_get_dtstart(dtstart), dtstart, calendar, zones);
  const char* tzid = tzidParameter(dtstart);
  return Ical::formOf(time, tzid != nullptr ? tzid : "");
}

// Writes into `event` every field in which `value` differs from `base`; with `forceTimes` the
// times are written whatever they were.
inline void applyChanges(icalcomponent* calendar, icalcomponent* event, const Fields& value, const Fields& base,
                  bool forceTimes, const EditContext& context) {
  if (value.title != base.title) {
    setText(event, ICAL_SUMMARY_PROPERTY, value.title);
  }
  if (value.notes != base.notes) {
    setText(event, ICAL_DESCRIPTION_PROPERTY, value.notes);
  }
  if (value.url != base.url) {
    setText(event, ICAL_URL_PROPERTY, value.url);
  }
  if (value.location != base.location) {
    // Coordinates of the old place would be wrong for the new text.
    setText(event, ICAL_LOCATION_PROPERTY,
            value.location && !value.location->empty() ? value.location : std::optional<std::string>());
    removeAll(event, ICAL_GEO_PROPERTY);
    removeX(event, "X-APPLE-STRUCTURED-LOCATION");
  } else if (value.structuredLocation != base.structuredLocation) {
    const auto& place = value.structuredLocation;
    setText(event, ICAL_LOCATION_PROPERTY,
            place && !place->title.empty() ? std::optional<std::string>(place->title) : std::nullopt);
    removeAll(event, ICAL_GEO_PROPERTY);
    removeX(event, "X-APPLE-STRUCTURED-LOCATION");
    if (place && place->geoLocation) {
      icalcomponent_add_property(event, icalproperty_new_geo(icalgeotype{place->geoLocation->latitude,
                                                                         place->geoLocation->longitude}));
    }
  }
  if (forceTimes || timesDiffer(value, base)) {
    const auto previous = formOfEvent(event, calendar, context.zones);
    setTimes(calendar, event, value.startDate, value.endDate, value.isAllDay, value.timeZone, previous, context);
  }
  if (value.recurrenceRules != base.recurrenceRules) {
    setRules(event, value.recurrenceRules, context.current);
  }
}

inline std::vector<icalcomponent*> eventsOf(icalcomponent* calendar) {
  std::vector<icalcomponent*> events;
  for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event != nullptr;
       event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    events.push_back(event);
  }
  return events;
}

inline std::optional<Date> recurrenceInstantOf(icalcomponent* event, icalcomponent* calendar, const EditContext& context) {
  icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
  if (property == nullptr) {
    return std::nullopt;
  }
  return Ical::toDate(resolvedTime(icalproperty_get_recurrenceid(property), property, calendar, context.zones),
                      context.current);
}

inline icalcomponent* findMaster(icalcomponent* calendar) {
  for (icalcomponent* event : eventsOf(calendar)) {
    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) == nullptr) {
      return event;
    }
  }
  return nullptr;
}

inline icalcomponent* findOverride(icalcomponent* calendar, Date occurrence, const EditContext& context) {
  for (icalcomponent* event : eventsOf(calendar)) {
    if (const auto instant = recurrenceInstantOf(event, calendar, context); instant && *instant == occurrence) {
      return event;
    }
  }
  return nullptr;
}

inline void removeComponent(icalcomponent* calendar, icalcomponent* event) {
  icalcomponent_remove_component(calendar, event);
  icalcomponent_free(event);
}

// Moves every time of a property kind by `delta` seconds (dates by whole days).
inline void shiftTimes(icalcomponent* event, icalcomponent* calendar, icalproperty_kind kind, double delta,
                const EditContext& context) {
  const int days = static_cast<int>(std::lround(delta / 86400.0));
  for (icalproperty* property = icalcomponent_get_first_property(event, kind); property != nullptr;
       property = icalcomponent_get_next_property(event, kind)) {
    const auto shift = [&](icaltimetype time) {
      if (time.is_date != 0) {
        icaltime_adjust(&time, days, 0, 0, 0);
        return time;
      }
      const icaltimetype resolved = resolvedTime(time, property, calendar, context.zones);
      const char* tzid = tzidParameter(property);
      const Ical::TimeForm form = Ical::formOf(resolved, tzid != nullptr ? tzid : "");
      return Ical::inForm(Ical::toDate(resolved, context.current).addingTimeInterval(delta), form, context.current);
    };
    switch (kind) {
      case ICAL_EXDATE_PROPERTY:
        icalproperty_set_exdate(property, shift(icalproperty_get_exdate(property)));
        break;
      case ICAL_RECURRENCEID_PROPERTY:
        icalproperty_set_recurrenceid(property, shift(icalproperty_get_recurrenceid(property)));
        break;
      case ICAL_RDATE_PROPERTY: {
        icaldatetimeperiodtype value = icalproperty_get_rdate(property);
        if (icaltime_is_null_time(value.time) == 0) {
          value.time = shift(value.time);
        } else {
          value.period.start = shift(value.period.start);
          if (icaltime_is_null_time(value.period.end) == 0) {
            value.period.end = shift(value.period.end);
          }
        }
        icalproperty_set_rdate(property, value);
        break;
      }
      default:
        break;
    }
  }
}

// The instant of an RDATE or EXDATE property.
inline Date propertyInstant(icalproperty* property, icalcomponent* calendar, const EditContext& context) {
  icaltimetype time;
  if (icalproperty_isa(property) == ICAL_RDATE_PROPERTY) {
    const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
    time = icaltime_is_null_time(value.time) == 0 ? value.time : value.period.start;
  } else {
    time = icalproperty_get_exdate(property);
  }
  return Ical::toDate(resolvedTime(time, property, calendar, context.zones), context.current);
}

// Drops RDATEs and EXDATEs on one side of an instant.
inline void dropDates(icalcomponent* event, icalcomponent* calendar, Date limit, bool atOrAfter, const EditContext& context) {
  for (const icalproperty_kind kind : {ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY}) {
    std::vector<icalproperty*> doomed;
    for (icalproperty* property = icalcomponent_get_first_property(event, kind); property != nullptr;
         property = icalcomponent_get_next_property(event, kind)) {
      const Date instant = propertyInstant(property, calendar, context);
      if (atOrAfter ? instant >= limit : instant < limit) {
        doomed.push_back(property);
      }
    }
    for (icalproperty* property : doomed) {
      icalcomponent_remove_property(event, property);
      icalproperty_free(property);
    }
  }
}

// Ends every rule of a series just before `occurrence`.
inline void truncateRules(icalcomponent* master, icalcomponent* calendar, Date occurrence, const EditContext& context) {
  const auto form = formOfEvent(master, calendar, context.zones);
  icaltimetype until;
  if (form && form->kind == Ical::TimeForm::Kind::date) {
    until = Ical::inForm(occurrence, *form, context.current);
    icaltime_adjust(&until, -1, 0, 0, 0);
  } else if (form && form->kind == Ical::TimeForm::Kind::floating) {
    until = Ical::inForm(occurrence.addingTimeInterval(-1), *form, context.current);
  } else {
    until = icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(unixSeconds(occurrence))) - 1, 0,
                                          icaltimezone_get_utc_timezone());
  }
  for (icalproperty* property = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); property != nullptr;
       property = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
    icalrecurrencetype rule = icalproperty_get_rrule(property);
    rule.count = 0;
    rule.until = until;
    icalproperty_set_rrule(property, rule);
  }
  dropDates(master, calendar, occurrence, true, context);
}

// How many instances each rule of the master produced before `occurrence` (EXDATEd ones count,
// as COUNT counts them).
inline int instancesBefore(const icalrecurrencetype& rule, const EventComponent& master, Date occurrence,
                    icaltimezone* current) {
  icalrecur_iterator* iterator = icalrecur_iterator_new(rule, master.dtstart);
  if (iterator == nullptr) {
    return 0;
  }
  int count = 0;
  for (int steps = 0; steps < recurrenceStepCap; ++steps) {
    icaltimetype next = icalrecur_iterator_next(iterator);
    if (icaltime_is_null_time(next) != 0) {
      break;
    }
    next.zone = master.dtstart.zone;
    if (Ical::toDate(next, current) >= occurrence) {
      break;
    }
    ++count;
  }
  icalrecur_iterator_free(iterator);
  return count;
}

inline void setUid(icalcomponent* event, const std::string& uid) { icalcomponent_set_uid(event, uid.c_str()); }

inline icalcomponent* newCalendarObject() {
  icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Vorna//Vorna 1.0//EN"));
  return calendar;
}

// Serialises a tree and makes sure libical reads its own output back without errors.
inline std::string serializeChecked(icalcomponent* calendar) {
  std::string text = Ical::serialize(calendar);
  const Ical::ComponentPtr check = Ical::parse(text);
  if (!check || icalcomponent_count_errors(check.get()) > 0) {
    fail(CalendarStoreError::Code::io, "The calendar file could not be written correctly; nothing was changed.");
  }
  return text;
}

}  // namespace CalendarStoreDetail

using namespace CalendarStoreDetail;

// ---- the store's state -----------------------------------------------------------------------

class CalendarStore::Impl : public std::enable_shared_from_this<Impl> {
 public:
  struct Span {
    Date start, end;
    const CalendarItem* item;
    std::size_t component;
  };
  struct Folder {
    StoreCalendar calendar;
    fs::path path;
    std::optional<int> orderValue;
    std::map<std::string, std::shared_ptr<CalendarItem>> items;  // by file name
    bool spansValid = false;
    std::vector<Span> spans;       // everything that is not a series, sorted by start
    double longestSpan = 0;
    std::vector<std::pair<const CalendarItem*, std::size_t>> masters;
  };
  struct Location {
    std::string calendar, fileName;
  };

  Impl(Options options, asio::any_io_executor strand)
      : options_(std::move(options)),
        strand_(std::move(strand)),
        writer_(options_.historyRoot.empty() ? AppPaths::calendarHistoryDirectory() : options_.historyRoot,
                options_.beforeReplace),
        debounceTimer_(strand_),
        pollTimer_(strand_) {
    if (options_.root.empty()) {
      options_.root = CalendarStore::defaultRoot();
    }
    options_.ownerAddresses = normalizedAddresses(std::move(options_.ownerAddresses));
  }

  static std::vector<std::string> normalizedAddresses(std::vector<std::string> addresses) {
    for (std::string& address : addresses) {
      address = Ical::lowercased(address);
      if (address.starts_with("mailto:")) {
        address.erase(0, 7);
      }
    }
    std::ranges::sort(addresses);
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
  }

  void setOwnerAddresses(std::vector<std::string> addresses) {
    addresses = normalizedAddresses(std::move(addresses));
    if (addresses == options_.ownerAddresses) {
      return;
    }
    options_.ownerAddresses = std::move(addresses);
    if (loaded_) {
      // Which participant is the user is decided as each value is handed out: no file is read
      // again, the values handed out so far are stale.
      postChanged();
    }
  }

  ~Impl() {
    std::error_code ignored;
    debounceTimer_.cancel();
    pollTimer_.cancel();
  }

  // ---- loading and scanning ----

  void prepare();

  void refreshZone();

  ParseContext parseContext() { return ParseContext{zones_, current_}; }

  // Whether a participant's address ("mailto:…" as in the file) is one of the owner addresses.
  bool isOwnerAddress(const std::string& url) const {
    std::string address = Ical::lowercased(url);
    if (address.starts_with("mailto:")) {
      address.erase(0, 7);
    }
    return std::binary_search(options_.ownerAddresses.begin(), options_.ownerAddresses.end(), address);
  }

  EditContext editContext() { return EditContext{zones_, current_, zoneIdentifier_}; }

  // `directory`: an open descriptor of the folder, else the file is opened by its path;
  // `descriptor`: the file itself, already open, read from where it stands.
  std::shared_ptr<CalendarItem> readItem(const Folder& folder, const std::string& fileName,
                                         const Ical::FileSignature& signature, int directory = -1,
                                         int descriptor = -1);

  // Reads the calendar folders again: metadata always, files whose signature changed (every file
  // with `force`). Returns whether anything the store shows changed.
  bool scan(bool force);

  bool readMetadata(Folder& folder);

  bool scanFolder(Folder& folder, bool force);

  // Every file of a listed folder read anew, the index replaced. What the full comparison of
  // `scanFolder` would give when every file is read again, with each regular file measured through
  // the descriptor it is read from: a folder of thousands of events looks each name up once.
  bool readFolderAgain(Folder& folder, DIR* listing, int directory);

  // The calendar folders in the root (not yet read).
  std::vector<fs::path> listFolders() const;
  // How many threads read `files` files of one folder.
  unsigned readThreadsFor(std::size_t files) const;

  // Before the first full read: fills the folders with what a query of [start, end) needs, from
  // the files `index` cannot rule out (the others stand in with their UIDs only, so that every
  // item gets the identifier a full read gives it). False, changing nothing, once loaded or without
  // a usable index. `forgetEarlyRead` empties the folders again.
  bool readBeforeLoad(Date start, Date end);
  // One file of the early read, measured: the item read when `known` (the folder's part of the
  // index) cannot rule it out for [lower, upper], else the UID the index keeps for it, nothing when
  // it names no event.
  struct EarlyFile {
    std::shared_ptr<CalendarItem> item;
    const std::string* standInUid = nullptr;
  };
  EarlyFile readEarly(const Folder& folder, const CalendarFileIndex::Folder* known, int directory,
                      const std::string& name, const Ical::FileSignature& signature, Date lower, Date upper);
  void forgetEarlyRead();

  // What the folders hold now, for the next run's early read (Options::indexFile).
  void writeIndex();

  // Reads one file again after the store wrote or removed it.
  void reindex(const std::string& calendar, const std::string& fileName);

  static StoreSource localSource() { return StoreSource{"local", "On This Computer", CalendarSourceType::local}; }

  void sortFolders();

  // Gives each item its identifier (its UID, or "folder/UID" when an earlier folder has the UID),
  // marks a UID a folder repeats and fills the index by identifier.
  void assignIdentifiers();

  Folder* folderNamed(std::string_view name);

  CalendarItem* itemAt(std::string_view calendar, std::string_view fileName);

  void buildSpans(Folder& folder);

  // ---- values handed out ----

  // What every value handed out for this component shares: the item, the component and its fields.
  std::shared_ptr<const StoreEventSnapshotValues> sharedSnapshot(const Folder& folder, const CalendarItem& item,
                                                                 const EventComponent& component, bool asOccurrence);

  // The value of a component (with `occurrence`, one occurrence of a master), whose snapshot shares
  // `shared`. The snapshot itself is left to the caller.
  StoreEvent eventOf(const CalendarItem& item, const EventComponent& component,
                     const std::optional<Occurrence>& occurrence, const StoreEventSnapshotValues& shared,
                     const StoreEventCalendar& calendar);

  // The times of one occurrence (a component's own without one). The store reports an all-day
  // event as ending one second before the next day begins.
  static void setOccurrenceTimes(StoreEvent& event, const EventComponent& component, const std::optional<Occurrence>& occurrence);

  static std::optional<Date> snapshotOccurrence(const EventComponent& component, const std::optional<Occurrence>& occurrence);

  StoreEvent makeEvent(const Folder& folder, const CalendarItem& item, const EventComponent& component,
                       const std::optional<Occurrence>& occurrence);

  StoreEvent makeEvent(const Folder& folder, const CalendarItem& item, const EventComponent& component,
                       const std::optional<Occurrence>& occurrence, const StoreEventCalendar& calendar);

  // The instants a series' overrides replace, sorted.
  static std::vector<Date> overriddenInstants(const CalendarItem& item);

  std::vector<StoreEvent> eventsMatching(const EventPredicate& predicate);

  // The values of a query in order, each handed to `visit(event, own, index, count)`: `own` when
  // the value is the visit's to take, else it is a series' value that the next occurrence of the
  // series reuses (its times, occurrence and snapshot set anew), so a copy is what lasts.
  template <typename Visit>
  void visitMatching(const EventPredicate& predicate, Visit&& visit) {
    prepare();
    // What a query found, before any value is built: the values are then made once, in order.
    struct Series {
      const StoreEventCalendar* calendar;
      const Folder* folder;
      const CalendarItem* item;
      const EventComponent* master;
      int order;
      std::vector<Occurrence> occurrences;
      std::shared_ptr<const StoreEventSnapshotValues> shared = {};
      std::optional<StoreEvent> prototype = {};
      std::shared_ptr<std::vector<StoreEvent::Snapshot>> snapshots = {};
    };
    struct Hit {
      Date start, occurrence;
      int order;
      std::uint32_t series;  // of an occurrence of a series, else `single`
      const StoreEventCalendar* calendar;  // the folder's, shared by the values of one query
      const Folder* folder;
      const CalendarItem* item;
      const EventComponent* component;
      const Occurrence* times;  // of an occurrence of a series
    };
    constexpr auto single = static_cast<std::uint32_t>(-1);
    std::vector<Hit> singles;
    std::vector<Series> series;
    std::size_t occurrenceCount = 0;
    std::vector<StoreEventCalendar> calendars;
    calendars.reserve(folders_.size());
    const Date from = predicate.start, to = predicate.end;
    for (Folder& folder : folders_) {
      if (predicate.calendarIdentifiers &&
          std::find(predicate.calendarIdentifiers->begin(), predicate.calendarIdentifiers->end(),
                    folder.calendar.calendarIdentifier) == predicate.calendarIdentifiers->end()) {
        continue;
      }
      const StoreEventCalendar* calendar = &calendars.emplace_back(folder.calendar);
      buildSpans(folder);
      const int order = folder.calendar.order;
      const Date lower = from.addingTimeInterval(-folder.longestSpan - 1);
      auto it = std::lower_bound(folder.spans.begin(), folder.spans.end(), lower,
                                 [](const Span& span, Date value) { return span.start < value; });
      for (; it != folder.spans.end() && it->start < to; ++it) {
        if (overlapsWindow(it->start, it->end, from, to)) {
          const EventComponent& component = it->item->components[it->component];
          const Date occurrence = component.kind == Kind::override ? component.recurrenceInstant : component.start;
          singles.push_back(
              Hit{component.start, occurrence, order, single, calendar, &folder, it->item, &component, nullptr});
        }
      }
      for (const auto& [item, index] : folder.masters) {
        const EventComponent& master = item->components[index];
        if (master.lastEnd && *master.lastEnd < from) {
          continue;
        }
        auto occurrences = occurrencesOf(master, from, to, current_);
        if (occurrences.empty()) {
          continue;
        }
        if (item->components.size() > 1) {
          const std::vector<Date> overridden = overriddenInstants(*item);
          std::erase_if(occurrences, [&](const Occurrence& occurrence) {
            return std::binary_search(overridden.begin(), overridden.end(), occurrence.originalStart);
          });
          if (occurrences.empty()) {
            continue;
          }
        }
        occurrenceCount += occurrences.size();
        series.push_back(Series{calendar, &folder, item, &master, order, std::move(occurrences)});
      }
    }
    // The series are all found, so their occurrences stay where they are from here on.
    std::vector<Hit> hits;
    reserveLarge(hits, singles.size() + occurrenceCount);
    hits.insert(hits.end(), singles.begin(), singles.end());
    for (std::size_t index = 0; index < series.size(); ++index) {
      const Series& one = series[index];
      for (const Occurrence& occurrence : one.occurrences) {
        hits.push_back(Hit{occurrence.start, occurrence.originalStart, one.order, static_cast<std::uint32_t>(index),
                           one.calendar, one.folder, one.item, one.master, &occurrence});
      }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      if (a.start != b.start) return a.start < b.start;
      if (a.order != b.order) return a.order < b.order;
      if (a.component->uid != b.component->uid) return a.component->uid < b.component->uid;
      if (a.occurrence != b.occurrence) return a.occurrence < b.occurrence;
      return a.item->itemIdentifier() < b.item->itemIdentifier();
    });
    const std::size_t count = hits.size();
    for (std::size_t index = 0; index < count; ++index) {
      const Hit& hit = hits[index];
      if (hit.series == single) {
        StoreEvent event = makeEvent(*hit.folder, *hit.item, *hit.component, std::nullopt, *hit.calendar);
        visit(event, true, index, count);
        continue;
      }
      // One value per series is built; each occurrence is that value with its own times, and
      // their snapshots share one allocation.
      Series& owner = series[hit.series];
      const Occurrence& times = *hit.times;
      if (!owner.prototype) {
        owner.shared = sharedSnapshot(*owner.folder, *owner.item, *owner.master, true);
        owner.prototype = eventOf(*owner.item, *owner.master, times, *owner.shared, *owner.calendar);
        owner.snapshots = std::make_shared<std::vector<StoreEvent::Snapshot>>();
        owner.snapshots->reserve(owner.occurrences.size());
      }
      StoreEvent& event = *owner.prototype;
      event.occurrenceDate_ = times.originalStart;
      setOccurrenceTimes(event, *owner.master, times);
      owner.snapshots->push_back(StoreEvent::Snapshot{owner.shared, times.originalStart, event.startDate, event.endDate});
      event.snapshot_ = std::shared_ptr<const StoreEvent::Snapshot>(owner.snapshots, &owner.snapshots->back());
      visit(event, false, index, count);
    }
  }

  // The first occurrence of an item: a series' first instance (or its override), else its event.
  std::optional<StoreEvent> firstEventOf(const CalendarItem& item);

  CalendarItem* itemForIdentifier(std::string_view identifier);

  std::optional<StoreEvent> occurrenceOf(const CalendarItem& item, Date occurrenceDate);

  std::optional<StoreCalendar> defaultCalendar();

  // ---- writes ----

  Folder& writableFolder(const StoreEventCalendar& calendar);

  static void validate(const StoreEvent& event);

  // The item a value came from, checked against the disk: the file must be the version the value
  // was read from.
  CalendarItem& sourceItem(const StoreEventSnapshotValues& snapshot);

  Ical::ComponentPtr readTree(const Folder& folder, const CalendarItem& item);

  // A name for a new file in a folder: the UID when it is a safe name, else a new UUID.
  static std::string fileNameFor(const Folder& folder, const std::string& uid);

  // Writes a new file into a folder without replacing anything; returns its name.
  std::string createIn(Folder& folder, const std::string& preferredName, const std::string& text);

  void saveNow(StoreEvent& event, CalendarSpan span);

  // Replaces an item's file by the edited tree, or retires it when no event is left.
  void writeBack(Folder& folder, const CalendarItem& item, icalcomponent* calendar, const StoreEventSnapshotValues& snapshot);

  void moveItem(Folder& source, Folder& target, const CalendarItem& item, const std::string& text,
                const StoreEventSnapshotValues& snapshot, StoreEvent& event, std::optional<Date> refreshOccurrence);

  bool hasAnyOccurrence(icalcomponent* calendar);

  void refreshValue(StoreEvent& event, const std::string& calendar, const std::string& fileName,
                    std::optional<Date> occurrenceDate);

  icalcomponent* addOverride(icalcomponent* calendar, Date occurrence, const Fields& base, const EditContext& context);

  // Splits a series at a later occurrence: returns the new series (a new UID) and truncates the
  // old one in `calendar`.
  Ical::ComponentPtr splitSeries(icalcomponent* calendar, const EventComponent& masterRecord, Date occurrence,
                                 const Fields& value, const Fields& base, double delta, const EditContext& context);

  void createNew(StoreEvent& event, Folder& target, const EditContext& context);

  void removeNow(const StoreEvent& event, CalendarSpan span);

  // ---- change signal and watching ----

  void postChanged();

  void startWatching();

  void watchFolders();

  void pollFallback();

  void schedulePoll();

  void folderEvent(bool overflow);

  bool checkForChanges();

  void handleOverflow();

  // ---- access ----

  bool canAccess(const fs::path& path, int mode) const;

  CalendarAuthorizationStatus authorizationStatus();

  bool requestFullAccess();

  void reset();

  std::vector<StoreProblem> problems();

  Options options_;
  asio::any_io_executor strand_;
  Logger logger_{"CalendarStore"};
  IcalZones zones_;
  std::string zoneIdentifier_;
  icaltimezone* current_ = nullptr;
  CalendarFileWriter writer_;
  bool loaded_ = false;
  bool earlyRead_ = false;  // the folders hold an early read's items (readBeforeLoad)
  std::vector<Folder> folders_;
  std::unordered_map<std::string, Location> byIdentifier_;
  std::vector<std::function<void()>> staged_;
  std::unique_ptr<CalendarFolderWatcher> watcher_;
  asio::steady_timer debounceTimer_;
  asio::steady_timer pollTimer_;
  bool debouncing_ = false;
  bool overflow_ = false;
  bool polling_ = false;
  std::chrono::steady_clock::time_point firstEvent_;
  std::uint64_t changeCount_ = 0;
};

}  // namespace Platform
