/*
 * Writes a span between two dates as text through ICU's interval formats. The skeleton, a bare
 * list of field letters, comes from the template if one is set and otherwise from the two styles
 * joined together. It is reduced to letters, then used with the locale and zone to find or build a
 * formatter in a per-thread cache. Whatever cannot be formatted gives empty text.
 */
#include "platform/Base/DateIntervalFormatter.hpp"

#include <unicode/dtintrv.h>
#include <unicode/dtitvfmt.h>

#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/Base/IcuSupport.hpp"

namespace Platform {

namespace {

// The skeleton of the fields a style shows; "j" is the hour in the locale's 12- or 24-hour form.
const char* dateSkeleton(DateIntervalFormatter::Style style) {
  switch (style) {
    case DateIntervalFormatter::Style::noStyle:
      return "";
    case DateIntervalFormatter::Style::shortStyle:
      return "yMd";
    case DateIntervalFormatter::Style::mediumStyle:
      return "yMMMd";
    case DateIntervalFormatter::Style::longStyle:
      return "yMMMMd";
    case DateIntervalFormatter::Style::fullStyle:
      return "yMMMMEEEEd";
  }
  return "";
}

// The long and full styles differ in the zone: z asks for its short name, zzzz for the full one.
const char* timeSkeleton(DateIntervalFormatter::Style style) {
  switch (style) {
    case DateIntervalFormatter::Style::noStyle:
      return "";
    case DateIntervalFormatter::Style::shortStyle:
      return "jm";
    case DateIntervalFormatter::Style::mediumStyle:
      return "jms";
    case DateIntervalFormatter::Style::longStyle:
      return "jmsz";
    case DateIntervalFormatter::Style::fullStyle:
      return "jmszzzz";
  }
  return "";
}

// This thread's ICU interval formatter for a locale, zone and skeleton; nothing when ICU has none.
icu::DateIntervalFormat* cachedFormat(const std::string& locale, const std::string& zone, const std::string& skeleton) {
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::DateIntervalFormat>> cache;
  std::string key = locale + '\x1f' + zone + '\x1f' + skeleton;
  auto it = cache.find(key);
  if (it == cache.end()) {
    // Emptying the map destroys every formatter it holds, so a returned pointer is for immediate
    // use only.
    if (cache.size() >= 32) cache.clear();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateIntervalFormat> made(
        icu::DateIntervalFormat::createInstance(Icu::fromUtf8(skeleton), Icu::gregorianLocale(locale), status));
    if (U_FAILURE(status)) {
      made.reset();
    } else {
      // The zone is set once, at creation; since it is part of the key, a cached formatter never
      // needs it changed.
      made->setTimeZone(Icu::zone(zone));
    }
    // A null result is stored as well, which saves repeating a failed build on each call.
    it = cache.emplace(std::move(key), std::move(made)).first;
  }
  return it->second.get();
}

}  // namespace

DateIntervalFormatter::DateIntervalFormatter()
    : locale_(Locale::autoupdatingCurrent()), timeZone_(TimeZone::autoupdatingCurrent()) {}

std::string DateIntervalFormatter::string(Date from, Date to) const {
  std::string skeleton = dateTemplate_;
  // The default styles, medium date and short time, join to yMMMdjm.
  if (skeleton.empty()) skeleton = std::string(dateSkeleton(dateStyle_)) + timeSkeleton(timeStyle_);
  // ICU skeletons carry no spaces or punctuation: the locale supplies them.
  std::erase_if(skeleton, [](char c) { return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')); });
  // Tested after the filter, so a template of spaces or punctuation alone gives empty text and
  // does not fall back to the styles. Filtering before the lookup also lets MMM d and MMMd share
  // one formatter.
  if (skeleton.empty()) return {};
  if (!std::isfinite(from.timeIntervalSinceReferenceDate()) || !std::isfinite(to.timeIntervalSinceReferenceDate())) {
    return {};
  }
  auto* format = cachedFormat(locale_.identifier(), timeZone_.identifier(), skeleton);
  if (format == nullptr) return {};
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateInterval interval(Icu::toUDate(from), Icu::toUDate(to));
  icu::UnicodeString text;
  icu::FieldPosition position;
  format->format(&interval, text, position, status);
  if (U_FAILURE(status)) return {};
  return Icu::toUtf8(text);
}

}  // namespace Platform
