#pragma once

// Small helpers shared by the store's reading and writing code: ownership of libical objects,
// conversions between libical times and Date, and file signatures.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <libical/ical.h>

#include "platform/Base/Date.hpp"
#include "platform/Base/Utf8Repair.hpp"

namespace Platform::Ical {

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// libical's _r functions hand out buffers the caller frees; this copies and frees at once.
std::string take(char* buffer);

// Parses a whole file's text; nullptr when libical finds no component at all.
ComponentPtr parse(const std::string& text);
// The text of a component (CRLF line ends, long lines folded).
std::string serialize(icalcomponent* component);

// How a DTSTART is written, so that values derived from it (RECURRENCE-ID, EXDATE, UNTIL) can be
// written the same way.
struct TimeForm {
  enum class Kind { date, floating, utc, zoned } kind = Kind::floating;
  std::string tzid;                 // as written, for zoned
  icaltimezone* zone = nullptr;     // resolved, for zoned
};

TimeForm formOf(const icaltimetype& time, std::string_view tzid);
// The instant a libical time means; dates and floating times in `current`.
Date toDate(const icaltimetype& time, icaltimezone* current);
// An instant written in a form (a date: the local day in `current`).
icaltimetype inForm(Date instant, const TimeForm& form, icaltimezone* current);
// Local midnight of a calendar day, in `current`.
Date midnight(int year, int month, int day, icaltimezone* current);

// A time property (DTSTART, DTEND, RECURRENCE-ID, EXDATE, RDATE) written in a form: VALUE=DATE for
// dates, TZID for zoned times.
void setTimeParameters(icalproperty* property, const TimeForm& form);

// The identity of one version of a file: a change by any program changes at least one field.
struct FileSignature {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;

  bool operator==(const FileSignature&) const = default;
};

// The signature of a file (links followed), nothing when it does not exist or is no regular file.
std::optional<FileSignature> signatureOf(const std::filesystem::path& path);
// The same for an entry of an open folder (`directory` a descriptor of it).
std::optional<FileSignature> signatureAt(int directory, const char* name);
// The same for an open file.
std::optional<FileSignature> signatureOfDescriptor(int descriptor);

// UTF-8 check; invalid sequences become U+FFFD. Returns whether the text was valid.
using Platform::repairUtf8;

std::string lowercased(std::string_view text);

}  // namespace Platform::Ical
