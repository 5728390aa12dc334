#pragma once

// Internal to platform/Base: the bridges between our values and ICU. Never include from a header
// outside this folder's sources; public headers stay free of ICU.

#include <unicode/calendar.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <compare>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"

namespace Platform::Icu {

inline icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Milliseconds since 1970, ICU's time scale.
inline UDate toUDate(Date date) {
  return date.timeIntervalSince1970() * 1000.0;
}
inline Date fromUDate(UDate millis) {
  return Date::fromTimeIntervalSince1970(millis / 1000.0);
}

// The locale's collator at the strength, kept per thread (none when ICU has none for it).
icu::Collator* collator(const Locale& locale, icu::Collator::ECollationStrength strength);
// The collator's order of two UTF-8 texts; by bytes without a collator.
std::weak_ordering compareWith(const icu::Collator* collator, std::string_view a, std::string_view b);

// An ICU locale for our identifier, with the Gregorian calendar whatever the locale's default.
icu::Locale gregorianLocale(const std::string& identifier);

// This thread's ICU zone for an identifier (unknown identifiers give ICU's "Etc/Unknown", which
// behaves as UTC).
const icu::TimeZone& zone(const std::string& identifier);

// The resolved system zone and user locale identifiers, with the process defaults applied.
std::string systemZoneIdentifier();
std::string userLocaleIdentifier();

}  // namespace Platform::Icu
