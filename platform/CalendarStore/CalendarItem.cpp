/*
 * Reads the text of one calendar file into an item with its events, and works out when a recurring
 * event takes place. Parsing joins folded lines, repairs the encoding, reads each event, then
 * gathers the problems that forbid writing the file back while its events stay readable. Each
 * event is sorted into master, override or standalone. A series with an end is expanded once while
 * reading and later queries search that list; an open series is expanded for each query. The
 * expansion looks at the master alone and does not apply overrides.
 */
#include "platform/CalendarStore/CalendarItem.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include "platform/Base/CivilDate.hpp"
#include "platform/CalendarStore/DayRuleSteps.hpp"

namespace Platform {

namespace {

// Keeps a missing text apart from an empty one: null gives no value, "" gives an empty string.
std::optional<std::string> textOf(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return std::string(text);
}

const char* tzidOf(icalproperty* property) {
  icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  return parameter != nullptr ? icalparameter_get_tzid(parameter) : nullptr;
}

// Gives a time read from a property the zone its TZID names.
icaltimetype zoned(icaltimetype time, icalproperty* property, icalcomponent* calendar,
                   const ParseContext& context, bool& unknownZone) {
  // Dates and UTC times pass unchanged; a TZID beside them has no effect.
  if (time.is_date != 0 || icaltime_is_utc(time) != 0) {
    return time;
  }
  // Cleared first, so a time without a TZID, or with one that does not resolve, is left floating.
  time.zone = nullptr;
  if (const char* tzid = tzidOf(property); tzid != nullptr && *tzid != '\0') {
    time.zone = context.zones.resolve(tzid, calendar);
    if (time.zone == nullptr) {
      // The flag is set and not cleared, so one flag can gather the answer over a whole file.
      unknownZone = true;
    }
  }
  return time;
}

StoreParticipantStatus participantStatus(icalproperty* property) {
  icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
  if (parameter == nullptr) {
    // A missing parameter means the same as NEEDS-ACTION; a value not known here becomes `unknown`
    // instead.
    return StoreParticipantStatus::pending;
  }
  switch (icalparameter_get_partstat(parameter)) {
    case ICAL_PARTSTAT_NEEDSACTION:
      return StoreParticipantStatus::pending;
    case ICAL_PARTSTAT_ACCEPTED:
      return StoreParticipantStatus::accepted;
    case ICAL_PARTSTAT_DECLINED:
      return StoreParticipantStatus::declined;
    case ICAL_PARTSTAT_TENTATIVE:
      return StoreParticipantStatus::tentative;
    case ICAL_PARTSTAT_DELEGATED:
      return StoreParticipantStatus::delegated;
    case ICAL_PARTSTAT_COMPLETED:
      return StoreParticipantStatus::completed;
    case ICAL_PARTSTAT_INPROCESS:
      return StoreParticipantStatus::inProcess;
    default: {
      // libical 3.0 keeps "IN-PROCESS" as an extension value.
      const char* text = icalparameter_get_xvalue(parameter);
      return text != nullptr && std::string_view(text) == "IN-PROCESS" ? StoreParticipantStatus::inProcess
                                                                      : StoreParticipantStatus::unknown;
    }
  }
}

StoreParticipant participant(icalproperty* property) {
  StoreParticipant result;
  result.url = icalproperty_get_value_as_string(property) != nullptr
                   ? std::string(icalproperty_get_value_as_string(property))
                   : std::string();
  if (icalparameter* cn = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER)) {
    result.name = textOf(icalparameter_get_cn(cn));
  }
  result.participantStatus = participantStatus(property);
  return result;
}

RecurrenceFrequency frequencyOf(icalrecurrencetype_frequency frequency) {
  switch (frequency) {
    case ICAL_SECONDLY_RECURRENCE:
      return RecurrenceFrequency::secondly;
    case ICAL_MINUTELY_RECURRENCE:
      return RecurrenceFrequency::minutely;
    case ICAL_HOURLY_RECURRENCE:
      return RecurrenceFrequency::hourly;
    case ICAL_WEEKLY_RECURRENCE:
      return RecurrenceFrequency::weekly;
    case ICAL_MONTHLY_RECURRENCE:
      return RecurrenceFrequency::monthly;
    case ICAL_YEARLY_RECURRENCE:
      return RecurrenceFrequency::yearly;
    default:
      // Daily rules arrive here too, together with any frequency not listed above.
      return RecurrenceFrequency::daily;
  }
}

// libical's fixed arrays end with a marker value, but a full array has no room for it, so the size
// bounds the loop as well.
template <std::size_t N>
std::vector<int> listOf(const short (&values)[N]) {
  std::vector<int> result;
  for (std::size_t index = 0; index < N && values[index] != ICAL_RECURRENCE_ARRAY_MAX; ++index) {
    result.push_back(values[index]);
  }
  return result;
}

}  // namespace

// Copies a libical rule into the store's form. COUNT wins over UNTIL when both are set, an end
// count of 0 marks an end by date, and a rule with neither has no end. An interval below 1 becomes
// 1.
StoreRecurrenceRule toStoreRule(icalrecurrencetype rule, icaltimezone* current) {
  StoreRecurrenceRule result;
  result.frequency = frequencyOf(rule.freq);
  result.interval = rule.interval > 0 ? rule.interval : 1;
  if (rule.count > 0) {
    result.recurrenceEnd = RecurrenceEnd{std::nullopt, rule.count};
  } else if (icaltime_is_null_time(rule.until) == 0) {
    result.recurrenceEnd = RecurrenceEnd{Ical::toDate(rule.until, current), 0};
  }
  for (std::size_t index = 0; index < ICAL_BY_DAY_SIZE && rule.by_day[index] != ICAL_RECURRENCE_ARRAY_MAX; ++index) {
    // libical packs weekday and position into one number: "-1FR" is stored as -14, which gives
    // weekday 6 (Sunday is 1) and position -1. A plain weekday has position 0.
    result.daysOfTheWeek.push_back(RecurrenceDayOfWeek{
        static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[index])),
        icalrecurrencetype_day_position(rule.by_day[index])});
  }
  result.daysOfTheMonth = listOf(rule.by_month_day);
  result.monthsOfTheYear = listOf(rule.by_month);
  result.weeksOfTheYear = listOf(rule.by_week_no);
  result.daysOfTheYear = listOf(rule.by_year_day);
  result.setPositions = listOf(rule.by_set_pos);
  result.rrule = "RRULE:" + Ical::take(icalrecurrencetype_as_string_r(&rule));
  return result;
}

namespace {

// Ranges include their start and exclude their end, so an event ending exactly at `from` is out.
// An event without length would fail that test at `from`, so it counts by its start: in at `from`,
// out at `to`.
bool meets(Date start, Date end, Date from, Date to) {
  if (start == end) {
    return from <= start && start < to;
  }
  return start < to && end > from;
}

// All-day events end at the midnight a number of calendar days later, because a day with a clock
// change does not last 86400 seconds. Timed events add their length in seconds.
Date endOf(const EventComponent& component, const icaltimetype& start, Date startInstant, icaltimezone* current) {
  if (component.allDay) {
    icaltimetype day = start;
    icaltime_adjust(&day, component.durationDays, 0, 0, 0);
    return Ical::midnight(day.year, day.month, day.day, current);
  }
  return startInstant.addingTimeInterval(component.durationSeconds);
}

// Gives a time from libical the zone and date form of the series' start, so both convert to
// instants in the same way. A date also loses its time of day.
icaltimetype withForm(icaltimetype time, const EventComponent& master) {
  time.zone = master.dtstart.zone;
  time.is_date = master.dtstart.is_date;
  if (time.is_date != 0) {
    time.hour = time.minute = time.second = 0;
  }
  return time;
}

using DayRuleSteps::expandOpenDays;
using DayRuleSteps::openDayRule;

// Expands a series into the occurrences whose start lies in [lower, to); `capped` reports a rule
// that hit the step cap.
std::vector<Occurrence> expand(const EventComponent& master, Date lower, Date to, icaltimezone* current,
                               bool& capped) {
  // Candidates are gathered loosely and trimmed at the end: DTSTART and the RDATEs are added
  // without a look at `lower`, and the last step cuts the list to the window.
  std::vector<Occurrence> found;
  // `instant`: the original start as an instant, when it is known already.
  const auto add = [&](const icaltimetype& original, std::optional<double> length,
                       std::optional<Date> instant = std::nullopt) {
    Occurrence occurrence;
    occurrence.original = original;
    // The conversion is skipped when the caller has already done it.
    occurrence.originalStart = instant ? *instant : Ical::toDate(original, current);
    occurrence.start = occurrence.originalStart;
    // Only an RDATE given as a period brings its own length; otherwise the master's length
    // applies.
    occurrence.end = length ? occurrence.start.addingTimeInterval(*length)
                            : endOf(master, original, occurrence.start, current);
    found.push_back(occurrence);
  };
  // The start counts as an occurrence even if no rule produces it; where a rule does, the
  // duplicate is removed below.
  if (master.start < to) {
    add(master.dtstart, std::nullopt);
  }
  for (const icalrecurrencetype& rule : master.rules) {
    // Rules this accepts are tried by the direct day expansion first. Its days go to a separate
    // list and are taken over only on success, so a refusal leaves nothing behind and libical does
    // the work.
    if (const auto open = openDayRule(rule, master.dtstart)) {
      std::vector<std::pair<icaltimetype, Date>> days;
      bool openCapped = false;
      if (expandOpenDays(rule, *open, master.dtstart, lower, to, current, days, openCapped)) {
        capped = capped || openCapped;
        for (const auto& [day, instant] : days) {
          add(day, std::nullopt, instant);
        }
        continue;
      }
    }
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, master.dtstart);
    if (iterator == nullptr) {
      continue;
    }
    // Open rules start near the window instead of at DTSTART. A rule with COUNT must count from
    // the beginning, and libical's jump loses the phase of an INTERVAL, so those iterate from DTSTART.
    const Date jumpTo = lower.addingTimeInterval(-2 * 86400.0);
    if (rule.count == 0 && rule.interval <= 1 && jumpTo > master.start) {
      icaltimetype startAt = withForm(Ical::inForm(jumpTo, master.form, current), master);
      // When the jump fails the iterator is built anew, so that it surely begins at DTSTART.
      if (icalrecur_iterator_set_start(iterator, startAt) == 0) {
        icalrecur_iterator_free(iterator);
        iterator = icalrecur_iterator_new(rule, master.dtstart);
      }
    }
    int steps = 0;
    for (;; ++steps) {
      // Steps before the window count too, so a long-running rule with COUNT may reach the cap
      // before its first hit. What was found up to then is kept.
      if (steps >= recurrenceStepCap) {
        capped = true;
        break;
      }
      icaltimetype next = icalrecur_iterator_next(iterator);
      if (icaltime_is_null_time(next) != 0) {
        break;
      }
      next = withForm(next, master);
      const Date instant = Ical::toDate(next, current);
      // Occurrences come in ascending order, so the first one at or past `to` ends this rule.
      if (instant >= to) {
        break;
      }
      if (instant >= lower) {
        add(next, std::nullopt);
      }
    }
    icalrecur_iterator_free(iterator);
  }
  for (const EventComponent::RDate& rdate : master.rdates) {
    add(rdate.start, rdate.length);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Occurrence& a, const Occurrence& b) { return a.originalStart < b.originalStart; });
  // The same instant from DTSTART, a rule and an RDATE is one occurrence (the first one found: DTSTART,
  // then the rule, keeps its length).
  found.erase(std::unique(found.begin(), found.end(),
                          [](const Occurrence& a, const Occurrence& b) { return a.originalStart == b.originalStart; }),
              found.end());
  // Exceptions with a time remove the occurrence of the same instant, whatever zone either was
  // written in.
  const std::set<Date> excluded(master.exdates.begin(), master.exdates.end());
  std::erase_if(found, [&](const Occurrence& occurrence) {
    if (excluded.contains(occurrence.originalStart)) {
      return true;
    }
    // Exceptions given as a bare date remove what falls on that day as the series writes its
    // times: one for the 5th removes a 09:00 occurrence on the 5th in the start's zone, even if
    // that is another day in UTC.
    return std::any_of(master.exdateDays.begin(), master.exdateDays.end(), [&](const icaltimetype& day) {
      return day.year == occurrence.original.year && day.month == occurrence.original.month &&
             day.day == occurrence.original.day;
    });
  });
  std::erase_if(found, [&](const Occurrence& occurrence) { return occurrence.start < lower || occurrence.start >= to; });
  return found;
}

// Whether six characters read "begin:" in any letter case.
bool startsWithBegin(std::string_view six) {
  // The loop indexes without a length check, so the caller must pass at least six characters.
  constexpr std::string_view begin = "begin:";
  for (std::size_t index = 0; index < begin.size(); ++index) {
    char c = six[index];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != begin[index]) {
      return false;
    }
  }
  return true;
}

// Components in the text ("BEGIN:" at a line start) and those of the tree that libical writes out
// again: it keeps unknown (X-) components in the tree but never serialises them, and reports no
// error, so only the counts tell.
std::size_t componentsInText(const std::string& text) {
  // Expects unfolded text, where each line is a whole content line. A calendar with one event that
  // has one alarm gives 3.
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at >= 6 && startsWithBegin(std::string_view(text).substr(at, 6))) {
      ++count;
    }
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      break;
    }
    at = end + 1;
  }
  return count;
}

std::size_t componentsInTree(icalcomponent* component) {
  const icalcomponent_kind kind = icalcomponent_isa(component);
  if (kind == ICAL_X_COMPONENT || kind == ICAL_NO_COMPONENT) {
    // Returning here leaves out the children of such a component as well.
    return 0;  // kept in the tree but never written out again
  }
  // The wrapper libical puts around several calendars has no BEGIN line in the text, so it adds
  // nothing itself.
  std::size_t count = kind == ICAL_XROOT_COMPONENT ? 0 : 1;
  for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child != nullptr;
       child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    count += componentsInTree(child);
  }
  return count;
}

// Whether a list property (categories, resources) holds a value with a comma in it. libical reads
// "a\, b" as one value "a, b" but writes it back unescaped, which the next read splits in two; such
// a file cannot be rewritten without changing it.
bool holdsCommaInListValue(icalcomponent* component) {
  for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY);
       property != nullptr; property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
    const icalproperty_kind kind = icalproperty_isa(property);
    if (kind != ICAL_CATEGORIES_PROPERTY && kind != ICAL_RESOURCES_PROPERTY) {
      continue;
    }
    const icalvalue* value = icalproperty_get_value(property);
    // The value's kind is tested before it is read as text.
    const char* text = value != nullptr && icalvalue_isa(value) == ICAL_TEXT_VALUE ? icalvalue_get_text(value) : nullptr;
    if (text != nullptr && std::string_view(text).find(',') != std::string_view::npos) {
      return true;
    }
  }
  // The lists sit in events and other nested components, so the search goes down the tree and
  // stops at the first hit.
  for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child != nullptr;
       child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    if (holdsCommaInListValue(child)) {
      return true;
    }
  }
  return false;
}

// Whether the text holds a control character besides the tab and the line ends: no content line
// may, and libical writes such a character back as something else.
// Joins folded lines: a line break followed by a space or a tab continues the line before. The
// format folds by octets, so a fold may split a multi-byte character; joining first lets the
// UTF-8 check see the character whole.
void unfoldLines(std::string& text) {
  // Finds the next line break that is followed by a space or a tab; other line breaks end a
  // content line and stay.
  const auto foldAt = [&text](std::size_t from) {
    for (std::size_t at = text.find('\n', from); at != std::string::npos; at = text.find('\n', at + 1)) {
      if (at + 1 < text.size() && (text[at + 1] == ' ' || text[at + 1] == '\t')) return at;
    }
    return std::string::npos;
  };
  std::size_t fold = foldAt(0);
  // Text without folds is left as it is, with no copy made.
  if (fold == std::string::npos) return;
  std::string joined;
  joined.reserve(text.size());
  std::size_t from = 0;
  while (fold != std::string::npos) {
    // The carriage return goes with the fold. In "SUM\r\n MARY" the break is at 4, so the line
    // ends at 3 and copying resumes at 6, giving "SUMMARY".
    const std::size_t lineEnd = fold > from && text[fold - 1] == '\r' ? fold - 1 : fold;
    joined.append(text, from, lineEnd - from);
    from = fold + 2;
    fold = foldAt(from);
  }
  joined.append(text, from, std::string::npos);
  text = std::move(joined);
}

bool holdsControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // A plain char may be signed, and then the bytes of multi-byte characters would be negative
    // and pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F;
  });
}

// The first property of each kind a record reads, found in one walk over the event's properties
// (libical finds each kind by walking them all), and whether the kinds read in full are there.
struct EventProperties {
  // These pointers lead into the event's component, which owns them, so they hold only as long as
  // that tree.
  icalproperty* dtstart = nullptr;
  icalproperty* dtend = nullptr;
  icalproperty* duration = nullptr;
  icalproperty* uid = nullptr;
  icalproperty* summary = nullptr;
  icalproperty* description = nullptr;
  icalproperty* url = nullptr;
  icalproperty* location = nullptr;
  icalproperty* geo = nullptr;
  icalproperty* status = nullptr;
  icalproperty* organizer = nullptr;
  icalproperty* recurrenceId = nullptr;
  // Kinds that may occur several times get a flag; readEventComponent walks them again only where
  // the flag is set.
  bool x = false, attendee = false, rrule = false, rdate = false, exdate = false;
};

EventProperties propertiesOf(icalcomponent* event) {
  EventProperties found;
  const auto first = [](icalproperty*& slot, icalproperty* property) {
    // The first property of a kind wins and later duplicates are ignored.
    if (slot == nullptr) slot = property;
  };
  for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY); property != nullptr;
       property = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
    switch (icalproperty_isa(property)) {
      case ICAL_DTSTART_PROPERTY: first(found.dtstart, property); break;
      case ICAL_DTEND_PROPERTY: first(found.dtend, property); break;
      case ICAL_DURATION_PROPERTY: first(found.duration, property); break;
      case ICAL_UID_PROPERTY: first(found.uid, property); break;
      case ICAL_SUMMARY_PROPERTY: first(found.summary, property); break;
      case ICAL_DESCRIPTION_PROPERTY: first(found.description, property); break;
      case ICAL_URL_PROPERTY: first(found.url, property); break;
      case ICAL_LOCATION_PROPERTY: first(found.location, property); break;
      case ICAL_GEO_PROPERTY: first(found.geo, property); break;
      case ICAL_STATUS_PROPERTY: first(found.status, property); break;
      case ICAL_ORGANIZER_PROPERTY: first(found.organizer, property); break;
      case ICAL_RECURRENCEID_PROPERTY: first(found.recurrenceId, property); break;
      case ICAL_X_PROPERTY: found.x = true; break;
      case ICAL_ATTENDEE_PROPERTY: found.attendee = true; break;
      case ICAL_RRULE_PROPERTY: found.rrule = true; break;
      case ICAL_RDATE_PROPERTY: found.rdate = true; break;
      case ICAL_EXDATE_PROPERTY: found.exdate = true; break;
      default: break;
    }
  }
  return found;
}

}  // namespace

// Takes the first master in file order, or null when the file has none. The pointer leads into
// `components` and holds until that vector changes.
const EventComponent* CalendarItem::master() const {
  for (const EventComponent& component : components) {
    if (component.kind == EventComponent::Kind::master) {
      return &component;
    }
  }
  return nullptr;
}

// Reads one event into `out`, which must be fresh because rules and dates are appended. It fails
// only for a missing or invalid start, before `out` is touched. The start comes first since
// length, rule ends and extra dates are read relative to it. The kind is settled after that, and
// only a master goes on to have its occurrences worked out.
bool readEventComponent(icalcomponent* event, icalcomponent* calendar, const ParseContext& context,
                        EventComponent& out, bool& unknownZone) {
  const EventProperties properties = propertiesOf(event);
  icalproperty* dtstartProperty = properties.dtstart;
  if (dtstartProperty == nullptr) {
    return false;
  }
  const icaltimetype rawStart = icalproperty_get_dtstart(dtstartProperty);
  if (icaltime_is_null_time(rawStart) != 0 || icaltime_is_valid_time(rawStart) == 0) {
    return false;
  }
  const char* uid = properties.uid != nullptr ? icalproperty_get_uid(properties.uid) : nullptr;
  out.uid = uid != nullptr ? std::string(uid) : std::string();
  out.dtstart = zoned(rawStart, dtstartProperty, calendar, context, unknownZone);
  const char* startTzid = tzidOf(dtstartProperty);
  out.form = Ical::formOf(out.dtstart, startTzid != nullptr ? startTzid : "");
  out.allDay = out.dtstart.is_date != 0;
  out.start = Ical::toDate(out.dtstart, context.current);

  // Length: DTEND, else DURATION, else one day for a date and nothing for a date-time.
  if (icalproperty* dtend = properties.dtend) {
    const icaltimetype end = zoned(icalproperty_get_dtend(dtend), dtend, calendar, context, unknownZone);
    if (out.allDay) {
      // Both dates are taken as UTC midnights, where each day has 86400 seconds, so no clock
      // change distorts the count: from the 1st to the 3rd is 172800 seconds, 2 days. An end on or
      // before the start still gives one day.
      const icaltimetype utcStart = {out.dtstart.year, out.dtstart.month, out.dtstart.day, 0, 0, 0, 1, 0, nullptr};
      const icaltimetype utcEnd = {end.year, end.month, end.day, 0, 0, 0, 1, 0, nullptr};
      const auto days = (icaltime_as_timet(utcEnd) - icaltime_as_timet(utcStart)) / 86400;
      out.durationDays = static_cast<int>(std::max<time_t>(1, days));
    } else {
      // An end before the start gives a length of zero, not a negative one.
      out.durationSeconds = std::max(0.0, Ical::toDate(end, context.current).timeIntervalSince(out.start));
    }
  } else if (icalproperty* duration = properties.duration) {
    const int seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
    if (out.allDay) {
      // Part days are cut off, with one day as the least: 36 hours are 129600 seconds and give 1
      // day.
      out.durationDays = std::max(1, seconds / 86400);
    } else {
      out.durationSeconds = std::max(0, seconds);
    }
  } else {
    out.durationDays = 1;
    out.durationSeconds = 0;
  }
  // Goes through the same function as later occurrences, so the first one and its repetitions end
  // by the same rule. The length must be set by now.
  out.end = endOf(out, out.dtstart, out.start, context.current);

  EventFields& fields = out.fields;
  const char* summary = properties.summary != nullptr ? icalproperty_get_summary(properties.summary) : nullptr;
  fields.title = summary != nullptr ? summary : "";
  if (icalproperty* description = properties.description) {
    fields.notes = textOf(icalproperty_get_description(description));
  }
  if (icalproperty* url = properties.url) {
    fields.url = textOf(icalproperty_get_url(url));
  }
  if (icalproperty* location = properties.location) {
    fields.location = textOf(icalproperty_get_location(location));
  }
  std::optional<std::string> structuredTitle;
  double radius = 0;
  // A component has a single property iterator, so this walk and the ones below must follow one
  // another and not be nested.
  for (icalproperty* x = properties.x ? icalcomponent_get_first_property(event, ICAL_X_PROPERTY) : nullptr; x != nullptr;
       x = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(x);
    if (name == nullptr || std::string_view(name) != "X-APPLE-STRUCTURED-LOCATION") {
      continue;
    }
    for (icalparameter* parameter = icalproperty_get_first_parameter(x, ICAL_X_PARAMETER); parameter != nullptr;
         parameter = icalproperty_get_next_parameter(x, ICAL_X_PARAMETER)) {
      const char* parameterName = icalparameter_get_xname(parameter);
      const char* value = icalparameter_get_xvalue(parameter);
      if (parameterName == nullptr || value == nullptr) {
        continue;
      }
      // Title and radius are parameters of the property. Its value is not read, so coordinates
      // come from GEO alone.
      if (std::string_view(parameterName) == "X-TITLE") {
        structuredTitle = value;
      } else if (std::string_view(parameterName) == "X-APPLE-RADIUS") {
        // Text that is no number gives a radius of 0, the same as a missing one.
        radius = std::atof(value);
      }
    }
  }
  std::optional<GeoLocation> geo;
  if (icalproperty* geoProperty = properties.geo) {
    const icalgeotype value = icalproperty_get_geo(geoProperty);
    geo = GeoLocation{value.lat, value.lon};
  }
  // An empty LOCATION counts as none, so it does not hide the structured title. With coordinates
  // alone the place gets an empty title.
  const bool hasLocationText = fields.location && !fields.location->empty();
  if (hasLocationText || structuredTitle || geo) {
    StoreStructuredLocation place;
    place.title = hasLocationText ? *fields.location : structuredTitle.value_or("");
    place.geoLocation = geo;
    place.radius = radius;
    fields.structuredLocation = place;
  }
  switch (out.form.kind) {
    case Ical::TimeForm::Kind::utc:
      fields.timeZone = "UTC";
      break;
    case Ical::TimeForm::Kind::zoned: {
      const std::string& known = context.zones.knownIdentifier(out.form.tzid);
      // Prefers the identifier the zone table knows; a TZID it does not know is kept as the file
      // wrote it.
      fields.timeZone = known.empty() ? out.form.tzid : known;
      break;
    }
    // Dates and floating times name no zone, so the field stays unset.
    default:
      break;
  }
  switch (properties.status != nullptr ? icalproperty_get_status(properties.status) : ICAL_STATUS_NONE) {
    case ICAL_STATUS_TENTATIVE:
      fields.status = StoreEventStatus::tentative;
      break;
    case ICAL_STATUS_CONFIRMED:
      fields.status = StoreEventStatus::confirmed;
      break;
    case ICAL_STATUS_CANCELLED:
      fields.status = StoreEventStatus::canceled;
      break;
    default:
      fields.status = StoreEventStatus::none;
  }
  for (icalproperty* attendee = properties.attendee ? icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY) : nullptr;
       attendee != nullptr;
       attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
    fields.attendees.push_back(participant(attendee));
  }
  if (icalproperty* organizer = properties.organizer) {
    fields.organizer = participant(organizer);
  }

  for (icalproperty* rrule = properties.rrule ? icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) : nullptr; rrule != nullptr;
       rrule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    icalrecurrencetype rule = icalproperty_get_rrule(rrule);
    // A rule without a frequency is dropped, which may leave an event with no rules and so make it
    // a standalone one.
    if (rule.freq == ICAL_NO_RECURRENCE) {
      continue;
    }
    if (icaltime_is_null_time(rule.until) == 0 && rule.until.is_date == 0 && icaltime_is_utc(rule.until) == 0) {
      rule.until.zone = out.dtstart.zone;  // a floating UNTIL is read in the start's zone
    }
    // Both lists grow together, so equal positions mean the same rule.
    out.rules.push_back(rule);
    out.storeRules.push_back(toStoreRule(rule, context.current));
  }
  for (icalproperty* rdate = properties.rdate ? icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) : nullptr; rdate != nullptr;
       rdate = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
    const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
    EventComponent::RDate entry;
    // An RDATE holds either a time or a period. A plain time leaves `length` unset and later takes
    // the master's length; a period states its own, by an end or by a duration.
    if (icaltime_is_null_time(value.time) == 0) {
      entry.start = zoned(value.time, rdate, calendar, context, unknownZone);
    } else if (icaltime_is_null_time(value.period.start) == 0) {
      entry.start = zoned(value.period.start, rdate, calendar, context, unknownZone);
      const Date begin = Ical::toDate(entry.start, context.current);
      if (icaltime_is_null_time(value.period.end) == 0) {
        const icaltimetype periodEnd = zoned(value.period.end, rdate, calendar, context, unknownZone);
        entry.length = std::max(0.0, Ical::toDate(periodEnd, context.current).timeIntervalSince(begin));
      } else {
        entry.length = std::max(0, icaldurationtype_as_int(value.period.duration));
      }
    } else {
      continue;
    }
    // An extra date takes the form of the start, so a series does not mix dates and times; a date
    // carries no zone.
    if (entry.start.is_date != out.dtstart.is_date) {
      entry.start.is_date = out.dtstart.is_date;
      if (out.allDay) {
        entry.start.zone = nullptr;
      }
    }
    out.rdates.push_back(entry);
  }
  for (icalproperty* exdate = properties.exdate ? icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY) : nullptr; exdate != nullptr;
       exdate = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
    const icaltimetype value = zoned(icalproperty_get_exdate(exdate), exdate, calendar, context, unknownZone);
    if (icaltime_is_null_time(value) != 0) {
      continue;
    }
    // A date-only exception to a timed event names a day and not an instant, so it is kept apart
    // and matched by its calendar day.
    if (value.is_date != 0 && !out.allDay) {
      out.exdateDays.push_back(value);
    } else {
      out.exdates.push_back(Ical::toDate(value, context.current));
    }
  }
  if (icalproperty* recurrence = properties.recurrenceId) {
    const icaltimetype value = zoned(icalproperty_get_recurrenceid(recurrence), recurrence, calendar, context, unknownZone);
    if (icaltime_is_null_time(value) == 0) {
      out.recurrenceId = value;
      out.recurrenceInstant = Ical::toDate(value, context.current);
      if (icalparameter* range = icalproperty_get_first_parameter(recurrence, ICAL_RANGE_PARAMETER)) {
        out.rangeThisAndFuture = icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
      }
    }
  }
  // RECURRENCE-ID decides first: an event that has one is an override even if it also carries
  // rules or extra dates.
  if (out.recurrenceId) {
    out.kind = EventComponent::Kind::override;
  } else if (!out.rules.empty() || !out.rdates.empty()) {
    out.kind = EventComponent::Kind::master;
  } else {
    out.kind = EventComponent::Kind::standalone;
  }

  if (out.kind == EventComponent::Kind::master) {
    // The longest an occurrence may last, which tells occurrencesOf how far to look back. All-day
    // lengths get 7200 seconds of slack for days stretched by a clock change: one day counts as
    // 93600 seconds.
    out.longest = out.allDay ? out.durationDays * 86400.0 + 7200.0 : out.durationSeconds;
    for (const EventComponent::RDate& rdate : out.rdates) {
      out.longest = std::max(out.longest, rdate.length.value_or(0));
    }
    // Every rule must have a COUNT or an UNTIL. A series made of RDATEs alone has no rules and
    // passes as well.
    const bool bounded = std::all_of(out.rules.begin(), out.rules.end(), [](const icalrecurrencetype& rule) {
      return rule.count > 0 || icaltime_is_null_time(rule.until) == 0;
    });
    if (bounded) {
      bool capped = false;
      auto all = expand(out, Date::distantPast(), Date::distantFuture(), context.current, capped);
      // A capped list may be incomplete, so it is thrown away and the series is treated like an
      // open one, with `finite` and `lastEnd` unset.
      if (!capped) {
        out.lastEnd = out.start;
        for (const Occurrence& occurrence : all) {
          // The last occurrence need not end last, since an RDATE may bring a longer length, so
          // each end is looked at.
          out.lastEnd = std::max(*out.lastEnd, occurrence.end);
        }
        // occurrencesOf searches this list by start and firstOccurrence takes its front, so it
        // must be in that order.
        std::sort(all.begin(), all.end(), [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
        out.finite = std::make_shared<const std::vector<Occurrence>>(std::move(all));
      }
    }
    // An exception may have removed the first instance, so start and end move to the first one
    // left; with none left they stay as read. `dtstart` is not changed, because the rules count
    // from it.
    if (const auto first = firstOccurrence(out, context.current)) {
      out.start = first->start;
      out.end = first->end;
    }
  }
  return true;
}

std::vector<Occurrence> occurrencesOf(const EventComponent& master, Date from, Date to, icaltimezone* current) {
  std::vector<Occurrence> result;
  // Looks back by the longest length, because an occurrence that began before `from` may still be
  // running. With events of two hours and a window from 10:00, the search starts at 07:59:59.
  const Date lower = from.addingTimeInterval(-master.longest - 1);
  if (master.finite) {
    const auto& all = *master.finite;
    // The binary search skips what began too early; from there the walk ends at the first start at
    // or past `to`.
    auto it = std::lower_bound(all.begin(), all.end(), lower,
                               [](const Occurrence& occurrence, Date value) { return occurrence.start < value; });
    for (; it != all.end() && it->start < to; ++it) {
      if (meets(it->start, it->end, from, to)) {
        result.push_back(*it);
      }
    }
    return result;
  }
  bool capped = false;
  result = expand(master, lower, to, current, capped);
  // The expansion chose by start alone, so occurrences that were over before the window are
  // removed here.
  std::erase_if(result, [&](const Occurrence& occurrence) { return !meets(occurrence.start, occurrence.end, from, to); });
  return result;
}

std::optional<Occurrence> firstOccurrence(const EventComponent& master, icaltimezone* current) {
  if (master.finite) {
    // Exceptions may have removed every occurrence, and then the series has no first one.
    if (master.finite->empty()) {
      return std::nullopt;
    }
    return master.finite->front();
  }
  // An open series: look ahead in growing windows (EXDATEs may remove the first instances). Each
  // window begins where the one before did, so the earliest occurrence of the first window holding
  // one is the series' first. Most series show it within days: two short windows come first.
  Date from = master.dtstart.is_date != 0 ? Ical::toDate(master.dtstart, current) : master.start;
  constexpr double day = 86400.0;
  std::vector<double> spans{8 * day, 64 * day};
  // After 8 and 64 days come 366, 2928, 23424 and 187392 days; the next step would pass 1e11
  // seconds, so the search ends after about 513 years.
  for (double span = 366 * day; span < 1e11; span *= 8) spans.push_back(span);
  for (const double span : spans) {
    bool capped = false;
    const auto found = expand(master, from.addingTimeInterval(-1), from.addingTimeInterval(span), current, capped);
    if (!found.empty()) {
      return *std::min_element(found.begin(), found.end(),
                               [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
    }
    // A larger window begins at the same place and would spend its steps on the same stretch, so
    // nothing is gained by going on.
    if (capped) {
      break;
    }
  }
  return std::nullopt;
}

CalendarItem parseItem(std::string text, std::string calendar, std::string fileName,
                       const Ical::FileSignature& signature, const ParseContext& context) {
  CalendarItem item;
  item.calendar = std::move(calendar);
  item.fileName = std::move(fileName);
  item.signature = signature;
  const auto problem = [&](StoreProblem::Kind kind, std::string detail) {
    item.problems.push_back(StoreProblem{item.itemIdentifier(), kind, std::move(detail)});
  };
  // Only the first reason is kept, so the order of the checks below decides which one the item
  // carries. Problems, in contrast, are all collected.
  const auto notWritable = [&](std::string reason) {
    if (item.writable) {
      item.writable = false;
      item.notWritableReason = std::move(reason);
    }
  };
  unfoldLines(text);
  // The parser gets the repaired text. The answer is kept for the end, since writing back replaced
  // characters would lose the file's own bytes.
  const bool validText = Ical::repairUtf8(text);
  Ical::ComponentPtr root = Ical::parse(text);
  if (!root) {
    item.state = CalendarItem::State::unreadable;
    item.writable = false;
    problem(StoreProblem::Kind::unreadable, "The file is not an iCalendar object.");
    return item;
  }
  // A file normally holds one VCALENDAR; libical wraps several in an XROOT.
  std::vector<icalcomponent*> calendars;
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else {
    for (icalcomponent* child = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         child != nullptr; child = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
      calendars.push_back(child);
    }
    // Any root other than a single calendar gets here. If it holds no calendar at all, the list
    // stays empty and the file is found unreadable below.
    notWritable("The file holds several calendar objects.");
  }
  bool unknownZone = false;
  bool badEvent = false;
  std::string nonEvent;
  // A set, because a master and its overrides share one UID; two entries mean unrelated events in
  // one file.
  std::set<std::string> uids;
  for (icalcomponent* vcalendar : calendars) {
    // A component has one child iterator, which resolving a TZID (a walk over the VTIMEZONEs)
    // moves: the events are collected first.
    std::vector<icalcomponent*> events;
    for (icalcomponent* event = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT); event != nullptr;
         event = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
      events.push_back(event);
    }
    for (icalcomponent* event : events) {
      EventComponent component;
      if (!readEventComponent(event, vcalendar, context, component, unknownZone)) {
        // The loop goes on, but one such event makes the whole file unreadable below, so an item
        // does not show just a part of its events.
        badEvent = true;
        continue;
      }
      uids.insert(component.uid);
      if (component.rangeThisAndFuture) {
        problem(StoreProblem::Kind::rangeOverride, "An override applies to this and future occurrences.");
        // The event is still listed, but the file is closed to changes.
        notWritable("The file has an override for this and future occurrences.");
      }
      item.components.push_back(std::move(component));
    }
    // Remembers the first other kind found, looking for to-dos before journals. It matters only
    // when the file has no event.
    if (nonEvent.empty()) {
      if (icalcomponent_get_first_component(vcalendar, ICAL_VTODO_COMPONENT) != nullptr) {
        nonEvent = "VTODO";
      } else if (icalcomponent_get_first_component(vcalendar, ICAL_VJOURNAL_COMPONENT) != nullptr) {
        nonEvent = "VJOURNAL";
      }
    }
  }
  if (badEvent || (item.components.empty() && nonEvent.empty())) {
    item.components.clear();
    item.state = CalendarItem::State::unreadable;
    item.writable = false;
    problem(StoreProblem::Kind::unreadable,
            badEvent ? "An event has no valid start." : "The file holds no event or to-do.");
    return item;
  }
  if (item.components.empty()) {
    // A file with just to-dos or journals is a valid one, so it is marked and left alone without a
    // problem report.
    item.state = CalendarItem::State::nonEvent;
    item.nonEventKind = nonEvent;
    item.writable = false;
    return item;
  }
  // The first event in the file names the item, also when the UIDs differ.
  item.uid = item.components.front().uid;
  if (uids.size() > 1) {
    problem(StoreProblem::Kind::multipleItems, "The file holds several events with different UIDs.");
    notWritable("The file holds several events.");
  }
  if (item.uid.empty()) {
    notWritable("The event has no UID.");
  }
  // libical goes on after a line it cannot read and notes an error in the tree, so a parsed file
  // may still be incomplete; rewriting it would drop those lines.
  if (icalcomponent_count_errors(root.get()) > 0) {
    problem(StoreProblem::Kind::hasErrors, "Parts of the file could not be read.");
    notWritable("Parts of the file could not be read.");
  }
  // A calendar with an event and an unknown X- component has 3 BEGIN lines but counts 2 in the
  // tree, so a rewrite would lose the third.
  if (componentsInTree(root.get()) < componentsInText(text)) {
    problem(StoreProblem::Kind::hasErrors, "The file holds components that cannot be read.");
    notWritable("The file holds components that cannot be read.");
  }
  if (holdsCommaInListValue(root.get())) {
    problem(StoreProblem::Kind::hasErrors, "A category or resource holds a comma, which cannot be written back.");
    notWritable("A category or resource holds a comma.");
  }
  if (holdsControlCharacters(text)) {
    problem(StoreProblem::Kind::hasErrors, "The file holds control characters.");
    notWritable("The file holds control characters.");
  }
  if (!validText) {
    problem(StoreProblem::Kind::hasErrors, "The file is not valid UTF-8 text.");
    notWritable("The file is not valid UTF-8 text.");
  }
  // The flag covers the times read from all events of the file, extra dates and exceptions
  // included, so one unresolved TZID is enough to forbid writing.
  if (unknownZone) {
    problem(StoreProblem::Kind::hasErrors, "A time zone of the file is unknown; its times are read as local.");
    notWritable("A time zone of the file is unknown.");
  }
  return item;
}

}  // namespace Platform
