#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <libical/ical.h>

namespace Platform {

// The time zones of the store's files, resolved once per TZID. A TZID naming a system zone (also in
// a prefixed form such as "/mozilla.org/…/Europe/Berlin", or a Windows name) maps to the system's
// zone, shared by every file; otherwise the file's own VTIMEZONE is used, cached by its text, so
// ten thousand files naming the same zone never build ten thousand zones. Safe to use from several
// threads at once (the files of a folder are parsed on several): its own caches are guarded, and
// libical guards its zone table and each zone's expanded changes itself.
class IcalZones {
 public:
  IcalZones() = default;
  ~IcalZones();
  IcalZones(const IcalZones&) = delete;
  IcalZones& operator=(const IcalZones&) = delete;

  // The zone for a TZID as written, nullptr when neither the system nor the file knows it.
  icaltimezone* resolve(std::string_view tzid, icalcomponent* calendar);
  // A system zone by IANA identifier (or a prefixed or Windows name), nullptr when unknown.
  icaltimezone* system(std::string_view tzid);
  // The IANA identifier the system knows a TZID by, empty when none.
  static std::string systemIdentifier(std::string_view tzid);
  // The same, worked out once per TZID (every event of a calendar names the same few zones).
  const std::string& knownIdentifier(std::string_view tzid);
  // A compact VTIMEZONE for an IANA zone (the rules in force at the given time), or nullptr.
  static icalcomponent* compactVTimeZone(std::string_view identifier, double unixSeconds);

 private:
  struct SystemZone {
    std::string identifier;  // empty when the system does not know the TZID
    icaltimezone* zone;      // not owned (libical's built-ins)
  };
  const SystemZone& systemZone(std::string_view tzid);  // with `lock_` held

  std::mutex lock_;
  std::map<std::string, SystemZone, std::less<>> system_;
  std::map<std::string, icaltimezone*, std::less<>> byText_;   // owned
};

}  // namespace Platform
