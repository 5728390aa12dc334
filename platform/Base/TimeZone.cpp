#include "platform/Base/TimeZone.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "platform/Base/IcuSupport.hpp"

namespace Platform {

namespace {

struct PinnedZone {
  std::mutex mutex;
  std::optional<std::string> identifier;
};

PinnedZone& pinnedZone() {
  static PinnedZone instance;
  return instance;
}

bool isKnownZone(const std::string& identifier) {
  if (identifier.empty())
    return false;
  const std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(Icu::fromUtf8(identifier)));
  return zone && *zone != icu::TimeZone::getUnknown();
}

// "Europe/Berlin" from "/usr/share/zoneinfo/Europe/Berlin" or "../zoneinfo/Europe/Berlin".
std::string zoneFromPath(const std::string& path) {
  static constexpr std::string_view marker = "zoneinfo/";
  const auto at = path.rfind(marker);
  if (at == std::string::npos)
    return {};
  auto name = path.substr(at + marker.size());
  // Debian's "posix/" and "right/" trees hold the same zones.
  for (const std::string_view prefix : {"posix/", "right/"}) {
    if (name.starts_with(prefix))
      name = name.substr(prefix.size());
  }
  return name;
}

std::string zoneFromTZValue(std::string text) {
  if (text.front() == ':')
    text.erase(0, 1);
  if (isKnownZone(text))
    return text;
  if (auto fromPath = zoneFromPath(text); isKnownZone(fromPath))
    return fromPath;
  // A POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3") or a name ICU does not know: let ICU read it, as
  // the C library would, and fall back to UTC as the C library does for names it cannot read.
  const std::unique_ptr<icu::TimeZone> detected(icu::TimeZone::detectHostTimeZone());
  if (detected && *detected != icu::TimeZone::getUnknown()) {
    icu::UnicodeString id;
    return Icu::toUtf8(detected->getID(id));
  }
  return "UTC";
}

std::string zoneFromLink(const std::string& link) {
  if (const auto name = zoneFromPath(link); isKnownZone(name))
    return name;
  std::ifstream file("/etc/timezone");
  std::string name;
  if (file && std::getline(file, name)) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r'))
      name.pop_back();
    if (isKnownZone(name))
      return name;
  }
  return "UTC";
}

// Resolving a name means asking ICU whether it knows it, which costs far more than the look at the
// environment and the link; the answer for the last name seen is kept per thread.
struct ResolvedName {
  bool valid = false;
  std::string input;
  std::string zone;
};

std::string zoneFromEnvironment() {
  const char* value = std::getenv("TZ");
  if (value == nullptr || *value == '\0')
    return {};
  thread_local ResolvedName last;
  if (!last.valid || last.input != value)
    last = {true, value, zoneFromTZValue(value)};
  return last.zone;
}

std::string zoneFromSystemFiles() {
  char buffer[4096];
  const ssize_t length = ::readlink("/etc/localtime", buffer, sizeof buffer - 1);
  const std::string link = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "";
  thread_local ResolvedName last;
  if (!last.valid || last.input != link)
    last = {true, link, zoneFromLink(link)};
  return last.zone;
}

}  // namespace

namespace Icu {

std::string systemZoneIdentifier() {
  {
    auto& pinned = pinnedZone();
    const std::lock_guard lock(pinned.mutex);
    if (pinned.identifier)
      return *pinned.identifier;
  }
  if (auto fromEnvironment = zoneFromEnvironment(); !fromEnvironment.empty())
    return fromEnvironment;
  // The files change only when the administrator changes the zone; reading the link is one
  // system call, so it is done on every use to follow such a change.
  return zoneFromSystemFiles();
}

const icu::TimeZone& zone(const std::string& identifier) {
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::TimeZone>> zones;
  auto it = zones.find(identifier);
  if (it == zones.end()) {
    if (zones.size() > 64)
      zones.clear();
    it = zones
             .emplace(identifier, std::unique_ptr<icu::TimeZone>(
                                      icu::TimeZone::createTimeZone(fromUtf8(identifier))))
             .first;
  }
  return *it->second;
}

}  // namespace Icu

std::optional<TimeZone> TimeZone::fromIdentifier(std::string_view identifier) {
  std::string name(identifier);
  if (!isKnownZone(name))
    return std::nullopt;
  return TimeZone(std::move(name), false);
}

TimeZone TimeZone::utc() {
  return TimeZone("UTC", false);
}

TimeZone TimeZone::current() {
  return TimeZone(Icu::systemZoneIdentifier(), false);
}

TimeZone TimeZone::autoupdatingCurrent() {
  return TimeZone(std::string(), true);
}

void TimeZone::setProcessDefault(std::optional<TimeZone> zone) {
  auto& pinned = pinnedZone();
  std::optional<std::string> identifier;
  if (zone)
    identifier = zone->identifier();
  const std::lock_guard lock(pinned.mutex);
  pinned.identifier = std::move(identifier);
}

std::string TimeZone::identifier() const {
  return autoupdating_ ? Icu::systemZoneIdentifier() : identifier_;
}

int TimeZone::secondsFromGMT(Date date) const {
  int32_t raw = 0;
  int32_t dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  Icu::zone(identifier()).getOffset(Icu::toUDate(date), false, raw, dst, status);
  if (U_FAILURE(status))
    return 0;
  return (raw + dst) / 1000;
}

std::optional<Date> TimeZone::nextTransition(Date date) const {
  // Every zone ICU makes from an identifier keeps its rules as transitions.
  const auto* rules = dynamic_cast<const icu::BasicTimeZone*>(&Icu::zone(identifier()));
  if (rules == nullptr)
    return date;
  icu::TimeZoneTransition transition;
  if (!rules->getNextTransition(Icu::toUDate(date), false, transition))
    return std::nullopt;
  return Icu::fromUDate(transition.getTime());
}

bool TimeZone::isDaylightSavingTime(Date date) const {
  int32_t raw = 0;
  int32_t dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  Icu::zone(identifier()).getOffset(Icu::toUDate(date), false, raw, dst, status);
  return U_SUCCESS(status) && dst != 0;
}

}  // namespace Platform
