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

namespace {

constexpr std::int64_t maximumItemSize = 10 * 1024 * 1024;
constexpr auto pollInterval = std::chrono::seconds(30);
constexpr auto debounceCap = std::chrono::seconds(2);

// Reserves room for `count` values. A query over years fills tens of megabytes at once; fresh
// memory of that size is asked for in huge pages, which the kernel maps in one fault each instead
// of one per small page (those faults cost more than building the values).
template <class T>
void reserveLarge(std::vector<T>& values, std::size_t count) {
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

[[noreturn]] void fail(CalendarStoreError::Code code, const std::string& description) {
  throw CalendarStoreError(code, description);
}

std::string trimmed(std::string text) {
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

std::optional<std::string> readSmallFile(const fs::path& path) {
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
std::optional<std::string> readOpenFile(int descriptor, std::int64_t expectedSize) {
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
std::optional<std::string> readItemFile(int directory, const char* name, std::int64_t expectedSize) {
  const int descriptor = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::nullopt;
  }
  auto text = readOpenFile(descriptor, expectedSize);
  ::close(descriptor);
  return text;
}

std::optional<StoreColor> parseColor(std::string_view text) {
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
StoreColor fallbackColor(std::string_view identifier) {
  static constexpr StoreColor palette[] = {{0x3A, 0x87, 0xFD, 255}, {0x34, 0xC7, 0x59, 255}, {0xFF, 0x95, 0x00, 255},
                                           {0xAF, 0x52, 0xDE, 255}, {0xFF, 0x2D, 0x55, 255}, {0x5A, 0xC8, 0xFA, 255}};
  std::size_t hash = 0;
  for (const char c : identifier) {
    hash = hash * 31 + static_cast<unsigned char>(c);
  }
  return palette[hash % std::size(palette)];
}

bool isCalendarFileName(std::string_view name) {
  if (name.starts_with('.') || name.ends_with(".tmp") || name.size() <= 4) {
    return false;
  }
  return Ical::lowercased(name.substr(name.size() - 4)) == ".ics";
}

// A UID from outside must never choose a path: only its safe characters make a file name.
bool isSafeFileStem(std::string_view stem) {
  if (stem.empty() || stem.size() > 200 || stem.starts_with('.')) {
    return false;
  }
  return std::all_of(stem.begin(), stem.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '@';
  });
}

bool overlapsWindow(Date start, Date end, Date from, Date to) {
  if (start == end) {
    return from <= start && start < to;
  }
  return start < to && end > from;
}

double unixSeconds(Date date) { return date.timeIntervalSince1970(); }

// ---- edits of libical trees -------------------------------------------------------------------

struct EditContext {
  IcalZones& zones;
  icaltimezone* current;
  std::string currentZone;
};

void removeAll(icalcomponent* component, icalproperty_kind kind) {
  for (icalproperty* property = icalcomponent_get_first_property(component, kind); property != nullptr;) {
    icalproperty* next = icalcomponent_get_next_property(component, kind);
    icalcomponent_remove_property(component, property);
    icalproperty_free(property);
    property = next;
  }
}

void removeX(icalcomponent* component, std::string_view name) {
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

void setText(icalcomponent* event, icalproperty_kind kind, const std::optional<std::string>& value) {
  removeAll(event, kind);
  if (!value) {
    return;
  }
  icalproperty* property = icalproperty_new(kind);
  icalproperty_set_value(property, kind == ICAL_URL_PROPERTY ? icalvalue_new_uri(value->c_str())
                                                             : icalvalue_new_text(value->c_str()));
  icalcomponent_add_property(event, property);
}

const char* tzidParameter(icalproperty* property) {
  icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  return parameter != nullptr ? icalparameter_get_tzid(parameter) : nullptr;
}

// A time property's value with its zone resolved through the file.
icaltimetype resolvedTime(icaltimetype time, icalproperty* property, icalcomponent* calendar, IcalZones& zones) {
  if (time.is_date != 0 || icaltime_is_utc(time) != 0) {
    return time;
  }
  time.zone = nullptr;
  if (const char* tzid = tzidParameter(property)) {
    time.zone = zones.resolve(tzid, calendar);
  }
  return time;
}

icalproperty* timeProperty(icalproperty_kind kind, const icaltimetype& time, const Ical::TimeForm& form) {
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

void ensureVTimeZone(icalcomponent* calendar, const Ical::TimeForm& form, Date near) {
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
Ical::TimeForm setTimes(icalcomponent* calendar, icalcomponent* event, Date start, Date end, bool allDay,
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

icalrecurrencetype_frequency icalFrequency(RecurrenceFrequency frequency) {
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
void fillList(short (&target)[N], const std::vector<int>& values) {
  std::size_t index = 0;
  for (; index < values.size() && index + 1 < N; ++index) {
    target[index] = static_cast<short>(values[index]);
  }
  target[index] = ICAL_RECURRENCE_ARRAY_MAX;
}

bool sameStructure(StoreRecurrenceRule a, StoreRecurrenceRule b) {
  a.rrule.clear();
  b.rrule.clear();
  return a == b;
}

icalrecurrencetype icalRule(const StoreRecurrenceRule& rule, icaltimezone* current) {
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

void setRules(icalcomponent* event, const StoreRecurrenceRules& rules, icaltimezone* current) {
  removeAll(event, ICAL_RRULE_PROPERTY);
  for (const StoreRecurrenceRule& rule : rules) {
    icalcomponent_add_property(event, icalproperty_new_rrule(icalRule(rule, current)));
  }
}

void touch(icalcomponent* event, bool isNew) {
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

Fields fieldsOf(const StoreEvent& event) {
  return Fields{event.title,    event.startDate, event.endDate,  event.isAllDay, event.notes,
                event.url,      event.location,  event.structuredLocation, event.timeZone, event.recurrenceRules};
}

bool timesDiffer(const Fields& a, const Fields& b) {
  return a.startDate != b.startDate || a.endDate != b.endDate || a.isAllDay != b.isAllDay || a.timeZone != b.timeZone;
}

std::optional<Ical::TimeForm> formOfEvent(icalcomponent* event, icalcomponent* calendar, IcalZones& zones) {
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
void applyChanges(icalcomponent* calendar, icalcomponent* event, const Fields& value, const Fields& base,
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

std::vector<icalcomponent*> eventsOf(icalcomponent* calendar) {
  std::vector<icalcomponent*> events;
  for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event != nullptr;
       event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    events.push_back(event);
  }
  return events;
}

std::optional<Date> recurrenceInstantOf(icalcomponent* event, icalcomponent* calendar, const EditContext& context) {
  icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
  if (property == nullptr) {
    return std::nullopt;
  }
  return Ical::toDate(resolvedTime(icalproperty_get_recurrenceid(property), property, calendar, context.zones),
                      context.current);
}

icalcomponent* findMaster(icalcomponent* calendar) {
  for (icalcomponent* event : eventsOf(calendar)) {
    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) == nullptr) {
      return event;
    }
  }
  return nullptr;
}

icalcomponent* findOverride(icalcomponent* calendar, Date occurrence, const EditContext& context) {
  for (icalcomponent* event : eventsOf(calendar)) {
    if (const auto instant = recurrenceInstantOf(event, calendar, context); instant && *instant == occurrence) {
      return event;
    }
  }
  return nullptr;
}

void removeComponent(icalcomponent* calendar, icalcomponent* event) {
  icalcomponent_remove_component(calendar, event);
  icalcomponent_free(event);
}

// Moves every time of a property kind by `delta` seconds (dates by whole days).
void shiftTimes(icalcomponent* event, icalcomponent* calendar, icalproperty_kind kind, double delta,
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
Date propertyInstant(icalproperty* property, icalcomponent* calendar, const EditContext& context) {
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
void dropDates(icalcomponent* event, icalcomponent* calendar, Date limit, bool atOrAfter, const EditContext& context) {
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
void truncateRules(icalcomponent* master, icalcomponent* calendar, Date occurrence, const EditContext& context) {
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
int instancesBefore(const icalrecurrencetype& rule, const EventComponent& master, Date occurrence,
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

void setUid(icalcomponent* event, const std::string& uid) { icalcomponent_set_uid(event, uid.c_str()); }

icalcomponent* newCalendarObject() {
  icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Vorna//Vorna 1.0//EN"));
  return calendar;
}

// Serialises a tree and makes sure libical reads its own output back without errors.
std::string serializeChecked(icalcomponent* calendar) {
  std::string text = Ical::serialize(calendar);
  const Ical::ComponentPtr check = Ical::parse(text);
  if (!check || icalcomponent_count_errors(check.get()) > 0) {
    fail(CalendarStoreError::Code::io, "The calendar file could not be written correctly; nothing was changed.");
  }
  return text;
}

}  // namespace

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
      // Which attendee is the user is decided while a file is read: everything is read again.
      for (Folder& folder : folders_) {
        folder.items.clear();
      }
      scan(true);
      postChanged();
    }
  }

  ~Impl() {
    std::error_code ignored;
    debounceTimer_.cancel();
    pollTimer_.cancel();
  }

  // ---- loading and scanning ----

  void prepare() {
    refreshZone();
    if (loaded_) {
      return;
    }
    loaded_ = true;
    try {
      writer_.pruneHistory();
    } catch (const std::exception& error) {
      logger_.error("Calendar history could not be pruned: {}", priv(error.what()));
    }
    scan(true);
    for (const Folder& folder : folders_) {
      CalendarFileWriter::removeStaleTemporaries(folder.path);
    }
    startWatching();
  }

  void refreshZone() {
    std::string identifier = options_.currentTimeZone ? options_.currentTimeZone().identifier()
                                                      : TimeZone::autoupdatingCurrent().identifier();
    if (identifier == zoneIdentifier_ && current_ != nullptr) {
      return;
    }
    icaltimezone* zone = zones_.system(identifier);
    if (zone == nullptr) {
      zone = icaltimezone_get_utc_timezone();
      identifier = "UTC";
    }
    const bool changed = current_ != nullptr;
    zoneIdentifier_ = identifier;
    current_ = zone;
    if (changed && loaded_) {
      // Floating times and dates meant other instants: everything is read again.
      for (Folder& folder : folders_) {
        folder.items.clear();
      }
      scan(true);
      postChanged();
    }
  }

  ParseContext parseContext() { return ParseContext{zones_, current_, options_.ownerAddresses}; }

  EditContext editContext() { return EditContext{zones_, current_, zoneIdentifier_}; }

  // `directory`: an open descriptor of the folder, else the file is opened by its path;
  // `descriptor`: the file itself, already open, read from where it stands.
  std::shared_ptr<CalendarItem> readItem(const Folder& folder, const std::string& fileName,
                                         const Ical::FileSignature& signature, int directory = -1,
                                         int descriptor = -1) {
    const auto path = [&] { return folder.path / fileName; };
    auto item = std::make_shared<CalendarItem>();
    item->calendar = folder.calendar.calendarIdentifier;
    item->fileName = fileName;
    item->signature = signature;
    if (signature.size > maximumItemSize) {
      item->state = CalendarItem::State::tooLarge;
      item->writable = false;
      item->problems.push_back(
          StoreProblem{item->itemIdentifier(), StoreProblem::Kind::tooLarge, "The file is larger than 10 MB."});
      logger_.error("Calendar file is too large to read: {}", pub(path().string()));
      return item;
    }
    std::optional<std::string> text = descriptor >= 0  ? readOpenFile(descriptor, signature.size)
                                      : directory >= 0 ? readItemFile(directory, fileName.c_str(), signature.size)
                                                       : readItemFile(AT_FDCWD, path().c_str(), signature.size);
    if (!text) {
      item->state = CalendarItem::State::unreadable;
      item->writable = false;
      item->problems.push_back(
          StoreProblem{item->itemIdentifier(), StoreProblem::Kind::unreadable, "The file could not be read."});
      logger_.error("Calendar file could not be read: {}", pub(path().string()));
      return item;
    }
    *item = parseItem(std::move(*text), folder.calendar.calendarIdentifier, fileName, signature, parseContext());
    if (item->state == CalendarItem::State::unreadable) {
      // The name of a file of the user's own calendar is no secret, and it is what they must mend.
      const std::string why = item->problems.empty() ? std::string() : item->problems.front().detail;
      logger_.error("Calendar file could not be read: {} ({})", pub(path().string()), pub(why));
    }
    return item;
  }

  // Reads the calendar folders again: metadata always, files whose signature changed (every file
  // with `force`). Returns whether anything the store shows changed.
  bool scan(bool force) {
    bool changed = false;
    std::set<std::string> seen;
    std::error_code error;
    std::vector<fs::path> found;
    if (fs::is_directory(options_.root, error)) {
      for (const auto& entry : fs::directory_iterator(options_.root, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (name.starts_with('.') || !fs::is_directory(entry.path(), ignored)) {
          continue;
        }
        found.push_back(entry.path());
      }
    }
    for (const fs::path& path : found) {
      const std::string name = path.filename().string();
      seen.insert(name);
      Folder* folder = folderNamed(name);
      if (folder == nullptr) {
        folders_.push_back(Folder{});
        folder = &folders_.back();
        folder->path = path;
        folder->calendar.calendarIdentifier = name;
        changed = true;
      }
      changed = readMetadata(*folder) || changed;
      changed = scanFolder(*folder, force) || changed;
    }
    const auto removed = std::erase_if(folders_, [&](const Folder& folder) {
      return !seen.contains(folder.calendar.calendarIdentifier);
    });
    changed = changed || removed > 0;
    if (changed) {
      sortFolders();
      assignIdentifiers();
    }
    watchFolders();
    return changed;
  }

  bool readMetadata(Folder& folder) {
    const StoreCalendar before = folder.calendar;
    const std::optional<int> orderBefore = folder.orderValue;
    const std::string& name = folder.calendar.calendarIdentifier;
    const auto title = readSmallFile(folder.path / "displayname");
    folder.calendar.title = title && !title->empty() ? *title : name;
    const auto colorText = readSmallFile(folder.path / "color");
    const auto color = colorText ? parseColor(*colorText) : std::nullopt;
    folder.calendar.color = color.value_or(fallbackColor(name));
    folder.calendar.colorIsFallback = !color.has_value();
    folder.orderValue.reset();
    if (const auto order = readSmallFile(folder.path / "order")) {
      char* end = nullptr;
      const long value = std::strtol(order->c_str(), &end, 10);
      if (end != order->c_str() && *end == '\0') {
        folder.orderValue = static_cast<int>(std::clamp<long>(value, -1'000'000, 1'000'000));
      }
    }
    folder.calendar.allowsContentModifications =
        !options_.readOnlyCalendars.contains(name) && ::access(folder.path.c_str(), W_OK) == 0;
    folder.calendar.type = CalendarType::local;
    folder.calendar.source = localSource();
    return before != folder.calendar || orderBefore != folder.orderValue;
  }

  bool scanFolder(Folder& folder, bool force) {
    // The folder is listed and its files measured and opened through one descriptor of it: a
    // folder of thousands of events costs no path per file. The listing, sorted by name, is then
    // walked beside the index (sorted the same way), so no name is looked up.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.path.c_str()), &::closedir);
    const int directory = listing ? ::dirfd(listing.get()) : -1;
    if (force) {
      return readFolderAgain(folder, listing.get(), directory);
    }
    std::vector<std::pair<std::string, Ical::FileSignature>> found;
    while (listing) {
      const dirent* entry = ::readdir(listing.get());
      if (entry == nullptr) {
        break;
      }
      const std::string_view name(entry->d_name);
      if (!isCalendarFileName(name)) {
        continue;
      }
      if (const auto signature = Ical::signatureAt(directory, entry->d_name)) {
        found.emplace_back(name, *signature);
      }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool changed = false;
    std::size_t removed = 0;
    auto held = folder.items.begin();
    for (auto& [name, signature] : found) {
      while (held != folder.items.end() && held->first < name) {
        held = folder.items.erase(held);
        ++removed;
      }
      if (held != folder.items.end() && held->first == name) {
        if (held->second->signature != signature) {
          held->second = readItem(folder, name, signature, directory);
          changed = true;
        }
        ++held;
        continue;
      }
      auto item = readItem(folder, name, signature, directory);
      folder.items.emplace_hint(held, std::move(name), std::move(item));
      changed = true;
    }
    while (held != folder.items.end()) {
      held = folder.items.erase(held);
      ++removed;
    }
    if (changed || removed > 0) {
      folder.spansValid = false;
      return true;
    }
    return false;
  }

  // Every file of a listed folder read anew, the index replaced. What the full comparison of
  // `scanFolder` would give when every file is read again, with each regular file measured through
  // the descriptor it is read from: a folder of thousands of events looks each name up once.
  bool readFolderAgain(Folder& folder, DIR* listing, int directory) {
    std::vector<std::pair<std::string, bool>> names;  // with whether the listing says a regular file
    while (listing != nullptr) {
      const dirent* entry = ::readdir(listing);
      if (entry == nullptr) {
        break;
      }
      const std::string_view name(entry->d_name);
      if (isCalendarFileName(name)) {
        names.emplace_back(name, entry->d_type == DT_REG);
      }
    }
    std::sort(names.begin(), names.end());
    const bool held = !folder.items.empty();
    folder.items.clear();
    for (auto& [name, regular] : names) {
      std::shared_ptr<CalendarItem> item;
      // Only what the listing names a regular file is opened before it is measured: opening
      // anything else (a pipe, a device behind a link) could block or act.
      const int descriptor = regular ? ::openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC) : -1;
      if (descriptor >= 0) {
        const auto signature = Ical::signatureOfDescriptor(descriptor);
        if (signature) {
          item = readItem(folder, name, *signature, directory, descriptor);
        }
        ::close(descriptor);
      } else if (const auto signature = Ical::signatureAt(directory, name.c_str())) {
        item = readItem(folder, name, *signature, directory);  // one that cannot be opened is kept as unreadable
      }
      if (item) {
        folder.items.emplace_hint(folder.items.end(), std::move(name), std::move(item));
      }
    }
    if (held || !folder.items.empty()) {
      folder.spansValid = false;
      return true;
    }
    return false;
  }

  // Reads one file again after the store wrote or removed it.
  void reindex(const std::string& calendar, const std::string& fileName) {
    Folder* folder = folderNamed(calendar);
    if (folder == nullptr) {
      return;
    }
    const auto signature = Ical::signatureOf(folder->path / fileName);
    if (signature) {
      folder->items[fileName] = readItem(*folder, fileName, *signature);
    } else {
      folder->items.erase(fileName);
    }
    folder->spansValid = false;
    assignIdentifiers();
  }

  static StoreSource localSource() { return StoreSource{"local", "On This Computer", CalendarSourceType::local}; }

  void sortFolders() {
    std::sort(folders_.begin(), folders_.end(), [](const Folder& a, const Folder& b) {
      const int orderA = a.orderValue.value_or(std::numeric_limits<int>::max());
      const int orderB = b.orderValue.value_or(std::numeric_limits<int>::max());
      const std::string titleA = Ical::lowercased(a.calendar.title), titleB = Ical::lowercased(b.calendar.title);
      return std::tie(orderA, titleA, a.calendar.calendarIdentifier) <
             std::tie(orderB, titleB, b.calendar.calendarIdentifier);
    });
    for (std::size_t index = 0; index < folders_.size(); ++index) {
      folders_[index].calendar.order = static_cast<int>(index);
      for (auto& [name, item] : folders_[index].items) {
        item->calendar = folders_[index].calendar.calendarIdentifier;
      }
    }
  }

  void assignIdentifiers() {
    byIdentifier_.clear();
    std::size_t itemCount = 0;
    for (const Folder& folder : folders_) {
      itemCount += folder.items.size();
    }
    byIdentifier_.reserve(itemCount);
    for (Folder& folder : folders_) {
      std::unordered_set<std::string_view> uidsHere;  // the items' own UIDs, which outlive it
      uidsHere.reserve(folder.items.size());
      for (auto& [name, item] : folder.items) {
        item->eventIdentifier.clear();
        item->duplicateUid = false;
        std::erase_if(item->problems, [](const StoreProblem& p) { return p.kind == StoreProblem::Kind::duplicateUid; });
        if (item->state != CalendarItem::State::events || item->uid.empty()) {
          continue;
        }
        if (!uidsHere.insert(item->uid).second) {
          item->duplicateUid = true;
          item->problems.push_back(StoreProblem{item->itemIdentifier(), StoreProblem::Kind::duplicateUid,
                                                "Another file of the calendar has the same UID."});
          continue;
        }
        std::string identifier = byIdentifier_.contains(item->uid) ? folder.calendar.calendarIdentifier + "/" + item->uid
                                                                   : item->uid;
        item->eventIdentifier = identifier;
        byIdentifier_.emplace(std::move(identifier), Location{folder.calendar.calendarIdentifier, name});
      }
    }
  }

  Folder* folderNamed(std::string_view name) {
    for (Folder& folder : folders_) {
      if (folder.calendar.calendarIdentifier == name) {
        return &folder;
      }
    }
    return nullptr;
  }

  CalendarItem* itemAt(std::string_view calendar, std::string_view fileName) {
    Folder* folder = folderNamed(calendar);
    if (folder == nullptr) {
      return nullptr;
    }
    const auto found = folder->items.find(std::string(fileName));
    return found == folder->items.end() ? nullptr : found->second.get();
  }

  void buildSpans(Folder& folder) {
    if (folder.spansValid) {
      return;
    }
    folder.spans.clear();
    folder.masters.clear();
    folder.longestSpan = 0;
    for (const auto& [name, item] : folder.items) {
      if (item->state != CalendarItem::State::events) {
        continue;
      }
      for (std::size_t index = 0; index < item->components.size(); ++index) {
        const EventComponent& component = item->components[index];
        if (component.kind == Kind::master) {
          folder.masters.emplace_back(item.get(), index);
        } else {
          folder.spans.push_back(Span{component.start, component.end, item.get(), index});
          folder.longestSpan = std::max(folder.longestSpan, component.end.timeIntervalSince(component.start));
        }
      }
    }
    std::sort(folder.spans.begin(), folder.spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    folder.spansValid = true;
  }

  // ---- values handed out ----

  // What every value handed out for this component shares: the item, the component and its fields.
  std::shared_ptr<const StoreEventSnapshotValues> sharedSnapshot(const Folder& folder, const CalendarItem& item,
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
    if (component.kind == Kind::master && asOccurrence) {
      shared->recurrenceRules = component.storeRules;
    } else if (component.kind == Kind::override && master != nullptr) {
      shared->recurrenceRules = master->storeRules;
    }
    return shared;
  }

  // The value of a component (with `occurrence`, one occurrence of a master), whose snapshot shares
  // `shared`. The snapshot itself is left to the caller.
  StoreEvent eventOf(const CalendarItem& item, const EventComponent& component,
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

  // The times of one occurrence (a component's own without one). The store reports an all-day
  // event as ending one second before the next day begins.
  static void setOccurrenceTimes(StoreEvent& event, const EventComponent& component, const std::optional<Occurrence>& occurrence) {
    Date start = component.start, end = component.end;
    if (component.kind == Kind::master && occurrence) {
      start = occurrence->start;
      end = occurrence->end;
    }
    event.startDate = start;
    event.endDate = component.allDay ? end.addingTimeInterval(-1) : end;
  }

  static std::optional<Date> snapshotOccurrence(const EventComponent& component, const std::optional<Occurrence>& occurrence) {
    if (component.kind == Kind::master && occurrence) return occurrence->originalStart;
    if (component.kind == Kind::override) return component.recurrenceInstant;
    return std::nullopt;
  }

  StoreEvent makeEvent(const Folder& folder, const CalendarItem& item, const EventComponent& component,
                       const std::optional<Occurrence>& occurrence) {
    return makeEvent(folder, item, component, occurrence, StoreEventCalendar(folder.calendar));
  }

  StoreEvent makeEvent(const Folder& folder, const CalendarItem& item, const EventComponent& component,
                       const std::optional<Occurrence>& occurrence, const StoreEventCalendar& calendar) {
    auto shared = sharedSnapshot(folder, item, component, occurrence.has_value());
    StoreEvent event = eventOf(item, component, occurrence, *shared, calendar);
    event.snapshot_ = std::make_shared<const StoreEvent::Snapshot>(
        StoreEvent::Snapshot{std::move(shared), snapshotOccurrence(component, occurrence), event.startDate, event.endDate});
    return event;
  }

  // The instants a series' overrides replace, sorted.
  static std::vector<Date> overriddenInstants(const CalendarItem& item) {
    std::vector<Date> instants;
    for (const EventComponent& component : item.components) {
      if (component.kind == Kind::override) {
        instants.push_back(component.recurrenceInstant);
      }
    }
    std::sort(instants.begin(), instants.end());
    return instants;
  }

  std::vector<StoreEvent> eventsMatching(const EventPredicate& predicate) {
    std::vector<StoreEvent> result;
    visitMatching(predicate, [&](StoreEvent& event, bool own, std::size_t index, std::size_t count) {
      if (index == 0) {
        reserveLarge(result, count);
      }
      if (own) {
        result.push_back(std::move(event));
      } else {
        result.push_back(event);
      }
    });
    return result;
  }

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
  std::optional<StoreEvent> firstEventOf(const CalendarItem& item) {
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
      if (earliestOverride != nullptr && (!first || earliestOverride->recurrenceInstant <= first->originalStart)) {
        return makeEvent(*folder, item, *earliestOverride, std::nullopt);
      }
      if (first) {
        return makeEvent(*folder, item, *master, first);
      }
      return std::nullopt;
    }
    const EventComponent* earliest = &item.components.front();
    for (const EventComponent& component : item.components) {
      if (component.start < earliest->start) {
        earliest = &component;
      }
    }
    return makeEvent(*folder, item, *earliest, std::nullopt);
  }

  CalendarItem* itemForIdentifier(std::string_view identifier) {
    if (const auto found = byIdentifier_.find(std::string(identifier)); found != byIdentifier_.end()) {
      return itemAt(found->second.calendar, found->second.fileName);
    }
    const auto slash = identifier.find('/');
    if (slash == std::string_view::npos) {
      return nullptr;
    }
    // "folder/UID" also finds the holder that kept the bare UID.
    const std::string_view calendar = identifier.substr(0, slash);
    const std::string_view uid = identifier.substr(slash + 1);
    Folder* folder = folderNamed(calendar);
    if (folder == nullptr) {
      return nullptr;
    }
    for (auto& [name, item] : folder->items) {
      if (item->uid == uid && !item->eventIdentifier.empty()) {
        return item.get();
      }
    }
    return nullptr;
  }

  std::optional<StoreEvent> occurrenceOf(const CalendarItem& item, Date occurrenceDate) {
    const Folder* folder = folderNamed(item.calendar);
    if (folder == nullptr) {
      return std::nullopt;
    }
    for (const EventComponent& component : item.components) {
      if (component.kind == Kind::override && component.recurrenceInstant == occurrenceDate) {
        return makeEvent(*folder, item, component, std::nullopt);
      }
    }
    if (const EventComponent* master = item.master()) {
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

  std::optional<StoreCalendar> defaultCalendar() {
    for (const Folder& folder : folders_) {
      if (folder.calendar.allowsContentModifications) {
        return folder.calendar;
      }
    }
    return std::nullopt;
  }

  // ---- writes ----

  Folder& writableFolder(const StoreEventCalendar& calendar) {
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

  static void validate(const StoreEvent& event) {
    if (event.endDate < event.startDate) {
      fail(CalendarStoreError::Code::invalidEvent, "The event ends before it starts.");
    }
  }

  // The item a value came from, checked against the disk: the file must be the version the value
  // was read from.
  CalendarItem& sourceItem(const StoreEventSnapshotValues& snapshot) {
    CalendarItem* item = itemAt(snapshot.calendar, snapshot.fileName);
    if (item == nullptr) {
      fail(CalendarStoreError::Code::eventNotFound, "The event is no longer in the calendar.");
    }
    const Folder* folder = folderNamed(snapshot.calendar);
    const auto onDisk = Ical::signatureOf(folder->path / snapshot.fileName);
    if (!onDisk || *onDisk != snapshot.signature || item->signature != snapshot.signature) {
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

  Ical::ComponentPtr readTree(const Folder& folder, const CalendarItem& item) {
    std::optional<std::string> text;
    try {
      text = readFileIfExists(folder.path / item.fileName);
    } catch (const FileError& error) {
      fail(CalendarStoreError::Code::io, error.what());
    }
    if (!text) {
      fail(CalendarStoreError::Code::conflict, "The event was removed by another program.");
    }
    Ical::ComponentPtr tree = Ical::parse(*text);
    if (!tree || icalcomponent_isa(tree.get()) != ICAL_VCALENDAR_COMPONENT) {
      fail(CalendarStoreError::Code::itemNotWritable, "The calendar file could not be read.");
    }
    return tree;
  }

  // A name for a new file in a folder: the UID when it is a safe name, else a new UUID.
  static std::string fileNameFor(const Folder& folder, const std::string& uid) {
    std::error_code error;
    if (isSafeFileStem(uid) && !fs::exists(folder.path / (uid + ".ics"), error)) {
      return uid + ".ics";
    }
    return UUID().uuidString() + ".ics";
  }

  // Writes a new file into a folder without replacing anything; returns its name.
  std::string createIn(Folder& folder, const std::string& preferredName, const std::string& text) {
    std::string name = preferredName;
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (writer_.create(folder.path / name, text)) {
        return name;
      }
      name = UUID().uuidString() + ".ics";
    }
    fail(CalendarStoreError::Code::io, "Could not find a free file name for the event.");
  }

  void saveNow(StoreEvent& event, CalendarSpan span) {
    prepare();
    validate(event);
    Folder& target = writableFolder(event.calendar);
    const EditContext context = editContext();
    if (!event.snapshot_) {
      createNew(event, target, context);
      return;
    }
    const StoreEventSnapshotValues snapshot = event.snapshot_->values();
    CalendarItem& item = sourceItem(snapshot);
    Folder& source = *folderNamed(snapshot.calendar);
    Ical::ComponentPtr tree = readTree(source, item);
    icalcomponent* calendar = tree.get();
    const Fields value = fieldsOf(event);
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
      refreshOccurrence = snapshot.kind == Kind::override ? snapshot.occurrence : std::nullopt;
    } else if (span == CalendarSpan::thisEvent) {
      if (rulesChanged) {
        fail(CalendarStoreError::Code::invalidSpan, "Repeat rules can only change for this and future events.");
      }
      icalcomponent* component = findOverride(calendar, *snapshot.occurrence, context);
      if (component == nullptr) {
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
      const double delta = value.startDate.timeIntervalSince(base.startDate);
      if (first && first->originalStart == *snapshot.occurrence) {
        // From the first occurrence on: the whole series changes; dates that refer to its
        // occurrences move with its start.
        applyChanges(calendar, master, value, base, false, context);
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
          if (icalcomponent* component = findOverride(calendar, snapshot.occurrence->addingTimeInterval(delta), context)) {
            applyChanges(calendar, component, value, base, false, context);
            touch(component, false);
          }
        }
        refreshOccurrence.reset();
      } else {
        splitTree = splitSeries(calendar, *masterRecord, *snapshot.occurrence, value, base, delta, context);
        refreshUid.clear();
      }
    }

    const bool moves = target.calendar.calendarIdentifier != source.calendar.calendarIdentifier;
    if (splitTree) {
      // The new series is written first: a crash in between leaves future occurrences twice, never lost.
      Folder& newHome = moves ? target : source;
      const std::string newUid = icalcomponent_get_uid(findMaster(splitTree.get()));
      const std::string newName = createIn(newHome, fileNameFor(newHome, newUid), serializeChecked(splitTree.get()));
      reindex(newHome.calendar.calendarIdentifier, newName);
      writeBack(source, item, calendar, snapshot);
      postChanged();
      refreshValue(event, newHome.calendar.calendarIdentifier, newName, std::nullopt);
      return;
    }
    if (moves) {
      moveItem(source, target, item, serializeChecked(calendar), snapshot, event, refreshOccurrence);
      return;
    }
    const std::string fileName = item.fileName;
    writeBack(source, item, calendar, snapshot);
    postChanged();
    refreshValue(event, source.calendar.calendarIdentifier, fileName, refreshOccurrence);
  }

  // Replaces an item's file by the edited tree, or retires it when no event is left.
  void writeBack(Folder& folder, const CalendarItem& item, icalcomponent* calendar, const StoreEventSnapshotValues& snapshot) {
    const std::string fileName = item.fileName;
    if (!hasAnyOccurrence(calendar)) {
      writer_.retire(folder.path / fileName, folder.calendar.calendarIdentifier, snapshot.signature);
    } else {
      writer_.replace(folder.path / fileName, folder.calendar.calendarIdentifier, serializeChecked(calendar),
                      snapshot.signature);
    }
    reindex(folder.calendar.calendarIdentifier, fileName);
  }

  void moveItem(Folder& source, Folder& target, const CalendarItem& item, const std::string& text,
                const StoreEventSnapshotValues& snapshot, StoreEvent& event, std::optional<Date> refreshOccurrence) {
    const std::string oldName = item.fileName;
    const std::string newName = createIn(target, oldName, text);
    try {
      writer_.retire(source.path / oldName, source.calendar.calendarIdentifier, snapshot.signature);
    } catch (...) {
      // The source changed meanwhile: the copy just made must not stay as a second event.
      std::error_code ignored;
      fs::remove(target.path / newName, ignored);
      reindex(source.calendar.calendarIdentifier, oldName);
      throw;
    }
    reindex(target.calendar.calendarIdentifier, newName);
    reindex(source.calendar.calendarIdentifier, oldName);
    postChanged();
    refreshValue(event, target.calendar.calendarIdentifier, newName, refreshOccurrence);
  }

  bool hasAnyOccurrence(icalcomponent* calendar) {
    const auto events = eventsOf(calendar);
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

  void refreshValue(StoreEvent& event, const std::string& calendar, const std::string& fileName,
                    std::optional<Date> occurrenceDate) {
    CalendarItem* item = itemAt(calendar, fileName);
    if (item == nullptr) {
      return;
    }
    std::optional<StoreEvent> fresh = occurrenceDate ? occurrenceOf(*item, *occurrenceDate) : firstEventOf(*item);
    if (!fresh) {
      fresh = firstEventOf(*item);
    }
    if (fresh) {
      event = std::move(*fresh);
    }
  }

  icalcomponent* addOverride(icalcomponent* calendar, Date occurrence, const Fields& base, const EditContext& context) {
    icalcomponent* master = findMaster(calendar);
    if (master == nullptr) {
      fail(CalendarStoreError::Code::conflict, "The event was changed by another program.");
    }
    const auto form = formOfEvent(master, calendar, context.zones);
    icalcomponent* override = icalcomponent_new_clone(master);
    for (const icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                         ICAL_EXRULE_PROPERTY, ICAL_RECURRENCEID_PROPERTY}) {
      removeAll(override, kind);
    }
    icalcomponent_add_property(override, timeProperty(ICAL_RECURRENCEID_PROPERTY,
                                                      Ical::inForm(occurrence, *form, context.current), *form));
    const Date end = base.isAllDay ? base.endDate.addingTimeInterval(1) : base.endDate;
    setTimes(calendar, override, base.startDate, end, base.isAllDay, base.timeZone, form, context);
    touch(override, true);
    icalcomponent_add_component(calendar, override);
    return override;
  }

  // Splits a series at a later occurrence: returns the new series (a new UID) and truncates the
  // old one in `calendar`.
  Ical::ComponentPtr splitSeries(icalcomponent* calendar, const EventComponent& masterRecord, Date occurrence,
                                 const Fields& value, const Fields& base, double delta, const EditContext& context) {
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
    dropDates(newMaster, copy.get(), occurrence, false, context);
    shiftTimes(newMaster, copy.get(), ICAL_EXDATE_PROPERTY, delta, context);
    shiftTimes(newMaster, copy.get(), ICAL_RDATE_PROPERTY, delta, context);
    for (icalproperty* property = icalcomponent_get_first_property(newMaster, ICAL_RRULE_PROPERTY); property != nullptr;
         property = icalcomponent_get_next_property(newMaster, ICAL_RRULE_PROPERTY)) {
      icalrecurrencetype rule = icalproperty_get_rrule(property);
      if (rule.count > 0) {
        rule.count = std::max(1, rule.count - instancesBefore(rule, masterRecord, occurrence, context.current));
        icalproperty_set_rrule(property, rule);
      }
    }
    // The new series starts at the occurrence, moved by the change; its other fields change as
    // the value's differ from the occurrence it came from.
    const Date newStart = occurrence.addingTimeInterval(delta);
    const Date newEnd = newStart.addingTimeInterval(value.endDate.timeIntervalSince(value.startDate));
    const auto previousForm = formOfEvent(newMaster, copy.get(), context.zones);
    setTimes(copy.get(), newMaster, newStart, newEnd, value.isAllDay, value.timeZone, previousForm, context);
    Fields sameTimes = base;
    sameTimes.startDate = value.startDate;
    sameTimes.endDate = value.endDate;
    sameTimes.isAllDay = value.isAllDay;
    sameTimes.timeZone = value.timeZone;
    applyChanges(copy.get(), newMaster, value, sameTimes, false, context);
    touch(newMaster, true);
    for (icalcomponent* component : eventsOf(copy.get())) {
      if (component == newMaster) {
        continue;
      }
      const auto instant = recurrenceInstantOf(component, copy.get(), context);
      if (!instant || *instant < occurrence) {
        removeComponent(copy.get(), component);
        continue;
      }
      setUid(component, newUid);
      shiftTimes(component, copy.get(), ICAL_RECURRENCEID_PROPERTY, delta, context);
      // A field the override had from the master follows the master's change.
      const auto carry = [&](icalproperty_kind kind, const std::optional<std::string>& oldValue,
                             const std::optional<std::string>& newValue, const std::optional<std::string>& baseValue) {
        if (newValue == baseValue) {
          return;
        }
        icalproperty* property = icalcomponent_get_first_property(component, kind);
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
    for (icalcomponent* component : eventsOf(calendar)) {
      const auto instant = recurrenceInstantOf(component, calendar, context);
      if (instant && *instant >= occurrence) {
        removeComponent(calendar, component);
      }
    }
    touch(oldMaster, false);
    return copy;
  }

  void createNew(StoreEvent& event, Folder& target, const EditContext& context) {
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

  void removeNow(const StoreEvent& event, CalendarSpan span) {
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
    if (snapshot.kind == Kind::standalone) {
      retireWhole();
      return;
    }
    Ical::ComponentPtr tree = readTree(folder, item);
    icalcomponent* calendar = tree.get();
    const Date occurrence = *snapshot.occurrence;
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
      icalcomponent_add_property(master, timeProperty(ICAL_EXDATE_PROPERTY,
                                                      Ical::inForm(occurrence, *form, context.current), *form));
      touch(master, false);
      if (icalcomponent* component = findOverride(calendar, occurrence, context)) {
        removeComponent(calendar, component);
      }
    } else {
      const EventComponent* masterRecord = item.master();
      const auto first = masterRecord != nullptr ? firstOccurrence(*masterRecord, current_) : std::nullopt;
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
    writeBack(folder, item, calendar, snapshot);
    postChanged();
  }

  // ---- change signal and watching ----

  void postChanged() {
    ++changeCount_;
    asio::post(MainActor::executor(),
               [] { NotificationCenter::defaultCenter().post(std::string(CalendarStore::changedSignalName)); });
  }

  void startWatching() {
    if (!options_.watch || watcher_) {
      return;
    }
    std::weak_ptr<Impl> weak = weak_from_this();
    watcher_ = std::make_unique<CalendarFolderWatcher>(strand_, [weak](bool overflow) {
      if (const auto self = weak.lock()) {
        self->folderEvent(overflow);
      }
    });
    if (!watcher_->start()) {
      logger_.notice("Calendar folders are not watched; checking every 30 seconds");
      schedulePoll();
      return;
    }
    watchFolders();
  }

  void watchFolders() {
    if (!watcher_ || !watcher_->isActive()) {
      return;
    }
    std::error_code error;
    if (fs::is_directory(options_.root, error) && !watcher_->watch(options_.root, true)) {
      pollFallback();
    }
    for (const Folder& folder : folders_) {
      if (!watcher_->watch(folder.path, false)) {
        pollFallback();
      }
    }
  }

  void pollFallback() {
    if (!polling_) {
      logger_.notice("A calendar folder could not be watched; checking every 30 seconds");
      schedulePoll();
    }
  }

  void schedulePoll() {
    polling_ = true;
    pollTimer_.expires_after(pollInterval);
    std::weak_ptr<Impl> weak = weak_from_this();
    pollTimer_.async_wait([weak](const std::error_code& error) {
      const auto self = weak.lock();
      if (!self || error) {
        return;
      }
      self->checkForChanges();
      self->schedulePoll();
    });
  }

  void folderEvent(bool overflow) {
    overflow_ = overflow_ || overflow;
    const auto now = std::chrono::steady_clock::now();
    if (!debouncing_) {
      debouncing_ = true;
      firstEvent_ = now;
    }
    // Restart the quiet period, but never wait more than the cap under a steady stream.
    const auto deadline = std::min(now + options_.debounce, firstEvent_ + debounceCap);
    debounceTimer_.expires_at(deadline);
    std::weak_ptr<Impl> weak = weak_from_this();
    debounceTimer_.async_wait([weak](const std::error_code& error) {
      const auto self = weak.lock();
      if (!self || error) {
        return;
      }
      self->debouncing_ = false;
      if (std::exchange(self->overflow_, false)) {
        self->handleOverflow();
      } else {
        self->checkForChanges();
      }
    });
  }

  bool checkForChanges() {
    if (!loaded_) {
      prepare();
      return false;
    }
    refreshZone();
    const bool changed = scan(false);
    if (changed) {
      postChanged();
    }
    return changed;
  }

  void handleOverflow() {
    prepare();
    for (Folder& folder : folders_) {
      folder.items.clear();
    }
    scan(true);
    postChanged();
  }

  // ---- access ----

  bool canAccess(const fs::path& path, int mode) const {
    if (options_.canAccess) {
      return options_.canAccess(path, mode);
    }
    return ::access(path.c_str(), mode) == 0;
  }

  CalendarAuthorizationStatus authorizationStatus() {
    std::error_code error;
    const auto status = fs::status(options_.root, error);
    if (!fs::exists(status)) {
      return CalendarAuthorizationStatus::notDetermined;
    }
    if (!fs::is_directory(status)) {
      return CalendarAuthorizationStatus::restricted;
    }
    if (!canAccess(options_.root, R_OK | W_OK | X_OK)) {
      return CalendarAuthorizationStatus::denied;
    }
    for (const auto& entry : fs::directory_iterator(options_.root, error)) {
      std::error_code ignored;
      if (!entry.path().filename().string().starts_with('.') && fs::is_directory(entry.path(), ignored)) {
        return CalendarAuthorizationStatus::fullAccess;
      }
    }
    return CalendarAuthorizationStatus::notDetermined;
  }

  bool requestFullAccess() {
    const auto status = authorizationStatus();
    if (status == CalendarAuthorizationStatus::fullAccess) {
      return true;
    }
    if (status == CalendarAuthorizationStatus::denied || status == CalendarAuthorizationStatus::restricted) {
      return false;
    }
    std::error_code error;
    if (!fs::exists(options_.root, error)) {
      fs::create_directories(options_.root, error);
      if (error) {
        logger_.error("Calendar folder could not be created: {}", priv(error.message()));
        return false;
      }
      ::chmod(options_.root.c_str(), 0700);
    }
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
    if (loaded_) {
      if (scan(false)) {
        postChanged();
      }
    }
    return authorizationStatus() == CalendarAuthorizationStatus::fullAccess;
  }

  void reset() {
    staged_.clear();
    if (!loaded_) {
      prepare();
      return;
    }
    checkForChanges();
  }

  std::vector<StoreProblem> problems() {
    prepare();
    std::vector<StoreProblem> result;
    for (const Folder& folder : folders_) {
      for (const auto& [name, item] : folder.items) {
        result.insert(result.end(), item->problems.begin(), item->problems.end());
      }
    }
    return result;
  }

  Options options_;
  asio::any_io_executor strand_;
  Logger logger_{"CalendarStore"};
  IcalZones zones_;
  std::string zoneIdentifier_;
  icaltimezone* current_ = nullptr;
  CalendarFileWriter writer_;
  bool loaded_ = false;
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

std::optional<StoreEvent> CalendarStore::eventWithIdentifier(std::string_view identifier) const {
  impl_->prepare();
  if (const CalendarItem* item = impl_->itemForIdentifier(identifier)) {
    return impl_->firstEventOf(*item);
  }
  return std::nullopt;
}

std::optional<StoreCalendarItem> CalendarStore::calendarItemWithIdentifier(std::string_view identifier) const {
  impl_->prepare();
  const auto slash = identifier.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  const CalendarItem* item = impl_->itemAt(identifier.substr(0, slash), identifier.substr(slash + 1));
  if (item == nullptr) {
    return std::nullopt;
  }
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

StoreEvent CalendarStore::newEvent() const {
  impl_->prepare();
  StoreEvent event;
  event.calendar = impl_->defaultCalendar();
  event.timeZone = impl_->zoneIdentifier_;
  return event;
}

void CalendarStore::saveEvent(StoreEvent& event, CalendarSpan span, bool commitNow) {
  if (!commitNow) {
    Impl::validate(event);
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
  auto staged = std::exchange(impl_->staged_, {});
  for (auto& operation : staged) {
    operation();
  }
}

void CalendarStore::rollback() { impl_->staged_.clear(); }

std::vector<StoreProblem> CalendarStore::problems() const { return impl_->problems(); }

bool CalendarStore::checkForChanges() { return impl_->checkForChanges(); }

void CalendarStore::handleWatchOverflow() { impl_->handleOverflow(); }

bool CalendarStore::isWatching() const { return impl_->watcher_ && impl_->watcher_->isActive(); }

}  // namespace Platform
