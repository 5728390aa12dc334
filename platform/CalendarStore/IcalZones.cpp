/*
 * Turns the TZID text of a calendar into a libical zone, and writes an ICU zone out as a VTIMEZONE
 * component. A look-up goes first through the table of names already tried; only a name the system
 * does not know is searched for among the calendar's own VTIMEZONEs. `lock_` is held over the
 * whole look-up, so two threads asking for one name cannot build its zone twice. Zones built from
 * a calendar belong to the object, so a time that points at one must not be used after the object
 * is gone.
 */
#include "platform/CalendarStore/IcalZones.hpp"

#include <memory>

#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unicode/vtzone.h>

namespace Platform {

namespace {

struct IcalStringFree {
  void operator()(char* text) const { icalmemory_free_buffer(text); }
};

icaltimezone* builtin(const std::string& name) {
  if (name.empty()) {
    return nullptr;
  }
  if (name == "UTC" || name == "Etc/UTC" || name == "Z" || name == "GMT" || name == "Etc/GMT") {
    return icaltimezone_get_utc_timezone();
  }
  return icaltimezone_get_builtin_timezone(name.c_str());
}

}  // namespace

IcalZones::~IcalZones() {
  // Only the zones resolve built are freed here; those in `system_` belong to libical. The 1 frees
  // the zone struct along with its contents.
  for (auto& [text, zone] : byText_) {
    icaltimezone_free(zone, 1);
  }
}

std::string IcalZones::systemIdentifier(std::string_view tzid) {
  const std::string name(tzid);
  if (builtin(name) != nullptr) {
    return name;
  }
  // Prefixed forms ("/freeassociation.sourceforge.net/Europe/Berlin", "/mozilla.org/20050126_1/…"):
  // the longest tail after a slash that names a zone.
  for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
    // "/mozilla.org/20050126_1/Europe/Berlin" is cut to "mozilla.org/20050126_1/Europe/Berlin",
    // then "20050126_1/Europe/Berlin", then "Europe/Berlin", which names a zone.
    const std::string tail = name.substr(slash + 1);
    if (builtin(tail) != nullptr) {
      return tail;
    }
  }
  // Windows names ("W. Europe Standard Time").
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString olson;
  icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(name), nullptr, olson, status);
  if (U_SUCCESS(status) && !olson.isEmpty()) {
    std::string converted;
    olson.toUTF8String(converted);
    // ICU and libical look names up in their own tables, so ICU's answer counts only when libical
    // has that zone too.
    if (builtin(converted) != nullptr) {
      return converted;
    }
  }
  return {};
}

const IcalZones::SystemZone& IcalZones::systemZone(std::string_view tzid) {
  if (const auto found = system_.find(tzid); found != system_.end()) {
    return found->second;
  }
  std::string identifier = systemIdentifier(tzid);
  icaltimezone* zone = identifier.empty() ? nullptr : builtin(identifier);
  // A miss is stored as well, with an empty identifier and a null zone, so an unknown TZID goes
  // through the search only once.
  return system_.emplace(std::string(tzid), SystemZone{std::move(identifier), zone}).first->second;
}

icaltimezone* IcalZones::system(std::string_view tzid) {
  const std::lock_guard guard(lock_);
  return systemZone(tzid).zone;
}

// A map's entries stay where they are while others come, so the reference outlives the lock.
const std::string& IcalZones::knownIdentifier(std::string_view tzid) {
  const std::lock_guard guard(lock_);
  return systemZone(tzid).identifier;
}

icaltimezone* IcalZones::resolve(std::string_view tzid, icalcomponent* calendar) {
  const std::lock_guard guard(lock_);
  // A system zone wins even when the calendar defines the same TZID itself; that definition is
  // then not read.
  if (icaltimezone* zone = systemZone(tzid).zone) {
    return zone;
  }
  if (calendar == nullptr) {
    return nullptr;
  }
  for (icalcomponent* vtimezone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
       vtimezone != nullptr;
       vtimezone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
    icalproperty* idProperty = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    const char* id = idProperty != nullptr ? icalproperty_get_tzid(idProperty) : nullptr;
    if (id == nullptr || std::string_view(id) != tzid) {
      continue;
    }
    const std::unique_ptr<char, IcalStringFree> text(icalcomponent_as_ical_string_r(vtimezone));
    // The key is the whole text, not the TZID: two calendars may give one TZID different rules and
    // then get separate zones, while equal texts share one.
    const std::string key = text ? std::string(text.get()) : std::string();
    if (const auto found = byText_.find(key); found != byText_.end()) {
      return found->second;
    }
    icaltimezone* zone = icaltimezone_new();
    // The zone takes a clone because it stays in the cache after the calendar is freed, and frees
    // its component itself.
    if (icaltimezone_set_component(zone, icalcomponent_new_clone(vtimezone)) == 0) {
      icaltimezone_free(zone, 1);
      return nullptr;
    }
    byText_.emplace(key, zone);
    return zone;
  }
  return nullptr;
}

// The component returned belongs to the caller.
icalcomponent* IcalZones::compactVTimeZone(std::string_view identifier, double unixSeconds) {
  const std::unique_ptr<icu::VTimeZone> zone(
      icu::VTimeZone::createVTimeZoneByID(icu::UnicodeString::fromUTF8(std::string(identifier))));
  if (!zone) {
    return nullptr;
  }
  icu::UnicodeString written;
  UErrorCode status = U_ZERO_ERROR;
  // ICU counts in milliseconds: 1'000 s is passed as 1'000'000.
  zone->writeSimple(unixSeconds * 1000.0, written, status);
  if (U_FAILURE(status)) {
    return nullptr;
  }
  std::string text;
  written.toUTF8String(text);
  icalcomponent* component = icalparser_parse_string(text.c_str());
  if (component == nullptr) {
    return nullptr;
  }
  if (icalcomponent_isa(component) != ICAL_VTIMEZONE_COMPONENT) {
    icalcomponent_free(component);
    return nullptr;
  }
  icalproperty* idProperty = icalcomponent_get_first_property(component, ICAL_TZID_PROPERTY);
  if (idProperty != nullptr) {
    // Set to the identifier as asked for, so it matches a TZID parameter written with the same
    // text.
    icalproperty_set_tzid(idProperty, std::string(identifier).c_str());
  }
  return component;
}

}  // namespace Platform
