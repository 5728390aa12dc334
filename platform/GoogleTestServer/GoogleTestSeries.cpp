/*
 * Turns one recurring event's JSON into the JSON of its separate instances, with libical doing the
 * recurrence arithmetic. expand() reads start, end and zone, gathers start instants from the RRULE
 * and RDATE lines and exclusions from the EXDATE lines, then sorts, filters and writes out a copy
 * of the series for each remaining start. Between JSON and libical, times are held as instants,
 * all-day ones as 00:00 UTC of their day. The libical work runs under one process-wide mutex.
 */
#include "platform/GoogleTestServer/GoogleTestSeries.hpp"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/CalendarStore/IcalZones.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"

namespace Platform {
namespace {

using GoogleApi::DateTimeText;

constexpr long long secondsPerDay = 86400;
constexpr long long referenceDays = daysFromCivil(2001, 1, 1);

struct PropertyFree {
  void operator()(icalproperty* property) const { icalproperty_free(property); }
};

struct IteratorFree {
  void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};

Date dayStart(CivilDate date) { return GoogleTestSeries::utcMidnight(date); }
CivilDate dayOf(Date instant) { return GoogleTestSeries::utcDay(instant); }

// libical's zone cache and our map of it are process-wide; two fakes in one process expand apart.
std::mutex& zoneMutex() {
  static std::mutex mutex;
  return mutex;
}

// Call with zoneMutex() held, as the zone map is shared. An empty or unknown name gives UTC, so
// the result is never null.
icaltimezone* zoneNamed(const std::string& name) {
  static IcalZones zones;  // under zoneMutex()
  icaltimezone* zone = name.empty() ? nullptr : zones.system(name);
  return zone != nullptr ? zone : icaltimezone_get_utc_timezone();
}

// Gives libical wall-clock time in the zone, so a weekly 09:00 stays at 09:00 when the clocks
// change. An all-day start is read in UTC instead: 00:00 UTC taken to a zone west of it would land
// on the day before.
icaltimetype localTime(Date instant, bool allDay, icaltimezone* zone) {
  const auto seconds = static_cast<time_t>(std::floor(instant.timeIntervalSince1970()));
  if (allDay)
    return icaltime_from_timet_with_zone(seconds, 1, icaltimezone_get_utc_timezone());
  icaltimetype local = icaltime_from_timet_with_zone(seconds, 0, zone);
  local.zone = zone;
  return local;
}

// The way back from localTime(). A date ignores the zone; a time uses UTC if marked so, else its
// own zone, else the one passed in.
Date instantOfTime(icaltimetype time, bool allDay, icaltimezone* zone) {
  if (allDay || time.is_date != 0) {
    return dayStart(CivilDate{time.year, time.month, time.day});
  }
  icaltimezone* in = time.zone != nullptr ? const_cast<icaltimezone*>(time.zone) : zone;
  if (icaltime_is_utc(time))
    in = icaltimezone_get_utc_timezone();
  return Date::fromTimeIntervalSince1970(
      static_cast<double>(icaltime_as_timet_with_zone(time, in)));
}

// EXDATE or RDATE values of one line, as instants.
std::vector<Date> datesOf(const std::string& line, bool allDay, icaltimezone* zone) {
  std::vector<Date> dates;
  const std::unique_ptr<icalproperty, PropertyFree> property(
      icalproperty_new_from_string(line.c_str()));
  if (!property)
    return dates;
  icaltimezone* in = zone;
  if (icalparameter* tzid = icalproperty_get_first_parameter(property.get(), ICAL_TZID_PARAMETER)) {
    in = zoneNamed(icalparameter_get_tzid(tzid));
  }
  const icalproperty_kind kind = icalproperty_isa(property.get());
  if (kind == ICAL_EXDATE_PROPERTY) {
    dates.push_back(instantOfTime(icalproperty_get_exdate(property.get()), allDay, in));
  } else if (kind == ICAL_RDATE_PROPERTY) {
    dates.push_back(instantOfTime(icalproperty_get_rdate(property.get()).time, allDay, in));
  }
  return dates;
}

Json boundAt(Date instant, bool allDay, const std::optional<std::string>& timeZone) {
  Json bound = Json::object();
  if (allDay) {
    bound["date"] = DateTimeText::write(dayOf(instant));
  } else {
    bound["dateTime"] = DateTimeText::write(instant);
  }
  if (timeZone)
    bound["timeZone"] = *timeZone;
  return bound;
}

}  // namespace

// Floor, not truncation, keeps instants before 1970 on the right day: one second before it gives
// day -1, 31 December 1969.
CivilDate GoogleTestSeries::utcDay(Date instant) {
  return civilFromDays(static_cast<long long>(std::floor(instant.timeIntervalSince1970() / secondsPerDay)));
}

Date GoogleTestSeries::utcMidnight(CivilDate date) {
  // Date counts seconds from 2001-01-01, so the days up to then are taken off first: 2 January
  // 2001 gives 1 x 86400.
  return Date(static_cast<double>((daysFromCivil(date.year, date.month, date.day) - referenceDays) * secondsPerDay));
}

std::string GoogleTestSeries::instanceId(const std::string& seriesId, Date start, bool allDay) {
  const std::string text = allDay ? DateTimeText::write(utcDay(start)) : DateTimeText::write(start);
  std::string id = seriesId + "_";
  // Cuts off whatever follows the day or the second, then drops the separators:
  // 2024-05-06T10:00:00 becomes 20240506T100000, and the Z is added below.
  for (const char c : text.substr(0, allDay ? 10 : 19)) {
    if (c != '-' && c != ':') id.push_back(c);
  }
  return allDay ? id : id + "Z";
}

// dateTime is tried first; a bound with neither key as text, or with an unreadable day, gives
// nothing.
std::optional<Date> GoogleTestSeries::instantOf(const Json& bound) {
  if (!bound.is_object())
    return std::nullopt;
  if (const auto found = bound.find("dateTime"); found != bound.end() && found->is_string()) {
    return DateTimeText::readDateTime(found->get<std::string>());
  }
  if (const auto found = bound.find("date"); found != bound.end() && found->is_string()) {
    if (const auto day = DateTimeText::readDate(found->get<std::string>()))
      return dayStart(*day);
  }
  return std::nullopt;
}

std::vector<GoogleTestSeries::Instance> GoogleTestSeries::expand(const Json& series, Date horizon,
                                                                 std::size_t limit) {
  // Held to the end, since zoneNamed() and the libical calls below need it.
  const std::lock_guard lock(zoneMutex());
  std::vector<Instance> instances;
  if (!series.is_object() || !series.contains("start") || !series.contains("end"))
    return instances;
  const Json& startBound = series["start"];
  const auto start = instantOf(startBound);
  const auto end = instantOf(series["end"]);
  const auto lines = series.find("recurrence");
  const auto id = series.find("id");
  if (!start || !end || lines == series.end() || !lines->is_array() || id == series.end() ||
      !id->is_string()) {
    return instances;
  }
  const bool allDay = startBound.is_object() && startBound.contains("date");
  std::optional<std::string> timeZone;
  if (const auto zone = startBound.find("timeZone");
      zone != startBound.end() && zone->is_string()) {
    timeZone = zone->get<std::string>();
  }
  icaltimezone* zone = zoneNamed(timeZone.value_or(""));
  const icaltimetype dtstart = localTime(*start, allDay, zone);
  // In elapsed seconds, and given to each instance alike.
  const double duration = end->timeIntervalSince(*start);

  std::vector<Date> starts;
  std::vector<Date> excluded;
  for (const Json& entry : *lines) {
    if (!entry.is_string())
      continue;
    const std::string line = entry.get<std::string>();
    if (line.starts_with("RRULE:")) {
      const icalrecurrencetype rule = icalrecurrencetype_from_string(line.c_str() + 6);
      // An unreadable rule is passed over, and the other lines still count.
      if (rule.freq == ICAL_NO_RECURRENCE)
        continue;
      const std::unique_ptr<icalrecur_iterator, IteratorFree> iterator(
          icalrecur_iterator_new(rule, dtstart));
      if (!iterator)
        continue;
      for (icaltimetype next = icalrecur_iterator_next(iterator.get());
           !icaltime_is_null_time(next); next = icalrecur_iterator_next(iterator.get())) {
        const Date at = instantOfTime(next, allDay, zone);
        // The iterator runs forward in time, so the first start at or past the horizon ends the
        // rule; without these checks a rule with no COUNT or UNTIL would go on and on.
        if (at >= horizon || starts.size() >= limit)
          break;
        starts.push_back(at);
      }
    } else if (line.starts_with("RDATE")) {
      for (const Date at : datesOf(line, allDay, zone))
        starts.push_back(at);
    } else if (line.starts_with("EXDATE")) {
      for (const Date at : datesOf(line, allDay, zone))
        excluded.push_back(at);
    }
  }
  // Needed before unique(), which drops only neighbouring duplicates, such as an RDATE at a start
  // the rule also gives, and before the early break below.
  std::ranges::sort(starts);
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  const std::string seriesId = id->get<std::string>();
  for (const Date at : starts) {
    // Checked again because RDATE starts were added without a bound.
    if (at >= horizon || instances.size() >= limit)
      break;
    // Exact match by instant, done after the whole list is read so that an EXDATE works wherever
    // its line stands.
    if (std::ranges::find(excluded, at) != excluded.end())
      continue;
    Json instance = series;
    instance.erase("recurrence");
    std::string generatedId = instanceId(seriesId, at, allDay);
    instance["id"] = generatedId;
    instance["recurringEventId"] = seriesId;
    instance["originalStartTime"] = boundAt(at, allDay, timeZone);
    instance["start"] = boundAt(at, allDay, timeZone);
    instance["end"] = boundAt(at.addingTimeInterval(duration), allDay, timeZone);
    instances.push_back({std::move(generatedId), at, std::move(instance)});
  }
  return instances;
}

}  // namespace Platform
