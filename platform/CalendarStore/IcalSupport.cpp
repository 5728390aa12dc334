/*
 * Carries values between libical and the store: text to component trees and back, libical times to
 * instants and back, and stat results to file signatures. A TimeForm links reading a time to
 * writing one: formOf records how it was written, inForm puts an instant into that form, and
 * setTimeParameters gives the property the matching parameters. Dates and floating times have no
 * zone of their own, so both directions must be given the same `current` for a value to come back
 * unchanged.
 */
#include "platform/CalendarStore/IcalSupport.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>

namespace Platform::Ical {

std::string take(char* buffer) {
  if (buffer == nullptr) {
    return {};
  }
  std::string copy(buffer);
  icalmemory_free_buffer(buffer);
  return copy;
}

ComponentPtr parse(const std::string& text) { return ComponentPtr(icalparser_parse_string(text.c_str())); }

std::string serialize(icalcomponent* component) { return take(icalcomponent_as_ical_string_r(component)); }

// The order of the tests decides: a date stays a date whatever zone it carries, and UTC comes
// before the zone test because a UTC time can have a zone pointer too. A zone without a TZID, or a
// TZID without a resolved zone, ends as floating.
TimeForm formOf(const icaltimetype& time, std::string_view tzid) {
  TimeForm form;
  if (time.is_date != 0) {
    form.kind = TimeForm::Kind::date;
  } else if (icaltime_is_utc(time) != 0) {
    form.kind = TimeForm::Kind::utc;
  } else if (time.zone != nullptr && !tzid.empty()) {
    form.kind = TimeForm::Kind::zoned;
    form.tzid = std::string(tzid);
    form.zone = const_cast<icaltimezone*>(time.zone);
  } else {
    form.kind = TimeForm::Kind::floating;
  }
  return form;
}

Date toDate(const icaltimetype& time, icaltimezone* current) {
  icaltimezone* zone = current;
  if (time.is_date == 0 && time.zone != nullptr) {
    zone = const_cast<icaltimezone*>(time.zone);
  }
  return Date::fromTimeIntervalSince1970(static_cast<double>(icaltime_as_timet_with_zone(time, zone)));
}

icaltimetype inForm(Date instant, const TimeForm& form, icaltimezone* current) {
  // Rounded down, not toward zero, so instants before 1970 behave like later ones: -0.5 becomes
  // -1, where a plain cast would give 0.
  const auto seconds = static_cast<time_t>(std::floor(instant.timeIntervalSince1970()));
  switch (form.kind) {
    case TimeForm::Kind::date:
      return icaltime_from_timet_with_zone(seconds, 1, current);
    case TimeForm::Kind::utc:
      return icaltime_from_timet_with_zone(seconds, 0, icaltimezone_get_utc_timezone());
    case TimeForm::Kind::zoned: {
      icaltimetype local = icaltime_from_timet_with_zone(seconds, 0, form.zone);
      local.zone = form.zone;
      return local;
    }
    case TimeForm::Kind::floating:
      break;
  }
  icaltimetype local = icaltime_from_timet_with_zone(seconds, 0, current);
  // The wall time was worked out in `current`; without a zone it counts as floating when read
  // again.
  local.zone = nullptr;
  return local;
}

Date midnight(int year, int month, int day, icaltimezone* current) {
  icaltimetype date = icaltime_null_time();
  date.year = year;
  date.month = month;
  date.day = day;
  date.is_date = 1;
  // Normalizing lets a day run over its month: 32 January becomes 1 February.
  return toDate(icaltime_normalize(date), current);
}

void setTimeParameters(icalproperty* property, const TimeForm& form) {
  // Both go first, or a property changed from zoned to date would keep its old TZID. UTC and
  // floating times end with neither.
  icalproperty_remove_parameter_by_kind(property, ICAL_TZID_PARAMETER);
  icalproperty_remove_parameter_by_kind(property, ICAL_VALUE_PARAMETER);
  if (form.kind == TimeForm::Kind::date) {
    icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_DATE));
  } else if (form.kind == TimeForm::Kind::zoned) {
    icalproperty_add_parameter(property, icalparameter_new_tzid(form.tzid.c_str()));
  }
}

namespace {

std::optional<FileSignature> signatureFrom(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  FileSignature signature;
  signature.device = static_cast<std::uint64_t>(info.st_dev);
  signature.inode = static_cast<std::uint64_t>(info.st_ino);
  signature.size = static_cast<std::int64_t>(info.st_size);
  // Widened to 64 bits before multiplying; 5 s and 20 ns become 5'000'000'020.
  signature.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  signature.changedNs = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
  return signature;
}

}  // namespace

std::optional<FileSignature> signatureOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return signatureFrom(info);
}

std::optional<FileSignature> signatureAt(int directory, const char* name) {
  struct stat info {};
  if (::fstatat(directory, name, &info, 0) != 0) {
    return std::nullopt;
  }
  return signatureFrom(info);
}

std::optional<FileSignature> signatureOfDescriptor(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    return std::nullopt;
  }
  return signatureFrom(info);
}


// Changes ASCII letters only, whatever the locale, so the bytes of longer UTF-8 characters stay
// intact.
std::string lowercased(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return result;
}

}  // namespace Platform::Ical
