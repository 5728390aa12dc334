/*
 * Writes dates as text and parses them back through ICU formatters that are built from plain
 * settings. The formatting, parsing and pattern-reading methods pack the current settings into a
 * FormatSettings and fetch a matching formatter from a per-thread cache, which builds it on first
 * use. Setters only change members, so a new setting takes effect at the next call through a
 * different cache key. A non-empty pattern wins over the two styles. Strict parsing adds its own
 * checks around ICU's, before the parse and after it.
 */
#include "platform/Base/DateFormatter.hpp"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/Base/IcuSupport.hpp"

namespace Platform {

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::noStyle:
      return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle:
      return icu::DateFormat::kShort;
    case DateFormatter::Style::mediumStyle:
      return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle:
      return icu::DateFormat::kLong;
    case DateFormatter::Style::fullStyle:
      return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

// Holds what shapes an ICU formatter here. A setting added to makeFormat must also go into key(),
// or two different settings would share one cached formatter.
struct FormatSettings {
  std::string locale;
  std::string zone;
  std::string pattern;
  DateFormatter::Style dateStyle;
  DateFormatter::Style timeStyle;
  bool lenient;

  // The 0x1f separators keep neighbouring strings from running together. Each style is one digit,
  // 0 to 4, and the last letter is the leniency: en_US, GMT, HH:mm, no styles and strict give
  // those three strings, each followed by the separator, and then 00S.
  std::string key() const {
    std::string out = locale;
    out += '\x1f';
    out += zone;
    out += '\x1f';
    out += pattern;
    out += '\x1f';
    out += static_cast<char>('0' + static_cast<int>(dateStyle));
    out += static_cast<char>('0' + static_cast<int>(timeStyle));
    out += lenient ? 'L' : 'S';
    return out;
  }
};

// Returns null when ICU cannot build the formatter. The pattern, if there is one, is used alone;
// the styles count only without it.
std::unique_ptr<icu::SimpleDateFormat> makeFormat(const FormatSettings& settings) {
  UErrorCode status = U_ZERO_ERROR;
  const auto locale = Icu::gregorianLocale(settings.locale);
  std::unique_ptr<icu::SimpleDateFormat> format;
  if (!settings.pattern.empty()) {
    format =
        std::make_unique<icu::SimpleDateFormat>(Icu::fromUtf8(settings.pattern), locale, status);
  } else {
    std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::createDateTimeInstance(
        icuStyle(settings.dateStyle), icuStyle(settings.timeStyle), locale));
    // The factory returns the base type, while the callers need toPattern, which SimpleDateFormat
    // adds. Ownership moves in two steps: styled lets go first, then format takes the same object,
    // so it is deleted once. Another subclass stays with styled, is freed there, and leads to the
    // null return below.
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get())) {
      styled.release();
      format.reset(simple);
    }
  }
  if (U_FAILURE(status) || !format)
    return nullptr;
  format->setTimeZone(Icu::zone(settings.zone));
  format->setLenient(settings.lenient);
  if (!settings.lenient) {
    // Literal text and the pattern's own form must match exactly, not approximately.
    format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    format->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);
  }
  return format;
}

// This thread's ICU formatter for the settings; ICU formatters are costly to make and not safe to
// share between threads.
icu::SimpleDateFormat* cachedFormat(const FormatSettings& settings) {
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
  auto key = settings.key();
  auto it = cache.find(key);
  if (it == cache.end()) {
    // Emptying the whole map bounds its size without tracking use. It also destroys formatters
    // handed out earlier, so a returned pointer must not be kept past the next call on this
    // thread.
    if (cache.size() >= 64)
      cache.clear();
    // A failed build is stored as null too, so bad settings are not tried again on each call until
    // the map is emptied.
    it = cache.emplace(std::move(key), makeFormat(settings)).first;
  }
  return it->second.get();
}

// Same scheme as cachedFormat, keyed by locale alone: one generator per thread and locale, null if
// ICU failed, and the pointer is good only until a later call empties the map.
icu::DateTimePatternGenerator* patternGenerator(const std::string& locale) {
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>>
      cache;
  auto it = cache.find(locale);
  if (it == cache.end()) {
    if (cache.size() >= 16)
      cache.clear();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> made(
        icu::DateTimePatternGenerator::createInstance(Icu::gregorianLocale(locale), status));
    if (U_FAILURE(status))
      made.reset();
    it = cache.emplace(locale, std::move(made)).first;
  }
  return it->second.get();
}

// The literal text after the last field of a pattern ("Z" of "HHmmss'Z'"), with quotes resolved.
icu::UnicodeString trailingLiteral(const icu::UnicodeString& pattern) {
  icu::UnicodeString literal;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\'') {
      // A doubled quote stands for one quote character, inside or outside quoted text, and does
      // not change the quoting state.
      if (i + 1 < pattern.length() && pattern.charAt(i + 1) == u'\'') {
        literal.append(c);
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
      // An unquoted letter belongs to a field, so what was collected so far was not trailing. In
      // HHmmss'Z' the six letters leave the literal empty, the quote opens, and Z is then kept
      // because it is quoted.
      literal.remove();
    } else {
      literal.append(c);
    }
  }
  return literal;
}

// ICU accepts two things a strict reading must not: white space before the first field, and a
// text that stops before the pattern's closing literal ("20240301T100000" for "...HHmmss'Z'").
bool meetsStrictEnds(const icu::UnicodeString& pattern, const icu::UnicodeString& text) {
  if (text.isEmpty())
    return false;
  // White space at the start is accepted only if the pattern itself begins with white space.
  if (u_isUWhiteSpace(text.char32At(0)) &&
      (pattern.isEmpty() || !u_isUWhiteSpace(pattern.char32At(0)))) {
    return false;
  }
  // A pattern that ends in a field, such as dd/MM, has an empty trailing literal, which any text
  // ends with.
  return text.endsWith(trailingLiteral(pattern));
}

}  // namespace

DateFormatter::DateFormatter()
    : locale_(Locale::autoupdatingCurrent()), timeZone_(TimeZone::autoupdatingCurrent()) {}

DateFormatter::DateFormatter(std::string pattern, Locale locale, TimeZone timeZone)
    : locale_(std::move(locale)), timeZone_(std::move(timeZone)), pattern_(std::move(pattern)) {}

// An empty pattern hands control back to the styles.
void DateFormatter::setDateFormat(std::string pattern) {
  pattern_ = std::move(pattern);
}

void DateFormatter::setDateStyle(Style style) {
  dateStyle_ = style;
  pattern_.clear();
}

void DateFormatter::setTimeStyle(Style style) {
  timeStyle_ = style;
  pattern_.clear();
}

void DateFormatter::setLocalizedDateFormatFromTemplate(std::string_view dateTemplate) {
  // If ICU offers no pattern for the template, the previous pattern or styles stay in force.
  if (auto pattern = dateFormatFromTemplate(dateTemplate, locale_))
    pattern_ = std::move(*pattern);
}

std::string DateFormatter::dateFormat() const {
  if (!pattern_.empty())
    return pattern_;
  // Matches string(), which writes nothing in this state.
  if (dateStyle_ == Style::noStyle && timeStyle_ == Style::noStyle)
    return {};
  // The pattern is empty here, so the key equals the one string() builds and both use the same
  // cached formatter.
  const auto* format = cachedFormat(
      {locale_.identifier(), timeZone_.identifier(), {}, dateStyle_, timeStyle_, lenient_});
  if (format == nullptr)
    return {};
  icu::UnicodeString pattern;
  return Icu::toUtf8(format->toPattern(pattern));
}

std::string DateFormatter::string(Date date) const {
  // Without a pattern and with both styles none there is nothing to write, as on the platform.
  if (pattern_.empty() && dateStyle_ == Style::noStyle && timeStyle_ == Style::noStyle)
    return {};
  // Infinity and NaN name no calendar day, so they give empty text instead of reaching ICU.
  if (!std::isfinite(date.timeIntervalSinceReferenceDate()))
    return {};
  const auto* format = cachedFormat(
      {locale_.identifier(), timeZone_.identifier(), pattern_, dateStyle_, timeStyle_, lenient_});
  if (format == nullptr)
    return {};
  icu::UnicodeString text;
  format->format(Icu::toUDate(date), text);
  return Icu::toUtf8(text);
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
  if (pattern_.empty() && dateStyle_ == Style::noStyle && timeStyle_ == Style::noStyle) {
    return std::nullopt;
  }
  auto* format = cachedFormat(
      {locale_.identifier(), timeZone_.identifier(), pattern_, dateStyle_, timeStyle_, lenient_});
  if (format == nullptr)
    return std::nullopt;
  const auto input = Icu::fromUtf8(text);
  if (input.isEmpty())
    return std::nullopt;
  if (!lenient_) {
    icu::UnicodeString pattern;
    // Asking the formatter for its pattern, not reading pattern_, makes the strict check work for
    // styles as well.
    format->toPattern(pattern);
    if (!meetsStrictEnds(pattern, input))
      return std::nullopt;
  }

  // Fields the text does not give come from 1 January 2000, 00:00 in the formatter's zone.
  std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
  // The parse writes into a clone, so the cached formatter's own calendar keeps its state.
  // Clearing removes the fields it held before; 09:30 read with HH:mm then means 1 January 2000,
  // 09:30, not a time today.
  calendar->clear();
  calendar->set(2000, UCAL_JANUARY, 1, 0, 0, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  icu::ParsePosition position(0);
  format->parse(input, *calendar, position);
  // ICU may stop early and still report success. With HH:mm, the text 10:30x ends at index 5 of 6
  // and is rejected, in lenient mode too.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
    return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // Parsing only sets fields; they are combined and checked here. A strict calendar reports an
  // error for 30/02 read with dd/MM, while 29/02 passes because the default year 2000 is a leap
  // year.
  const UDate millis = calendar->getTime(status);
  if (U_FAILURE(status))
    return std::nullopt;
  return Icu::fromUDate(millis);
}

std::string DateFormatter::localizedString(Date date, Style dateStyle, Style timeStyle) {
  // A new formatter picks up the auto-updating locale and zone; the costly ICU object still comes
  // from the cache.
  DateFormatter formatter;
  formatter.setDateStyle(dateStyle);
  formatter.setTimeStyle(timeStyle);
  return formatter.string(date);
}

std::optional<std::string> DateFormatter::dateFormatFromTemplate(std::string_view dateTemplate,
                                                                 const Locale& locale) {
  auto* generator = patternGenerator(locale.identifier());
  if (generator == nullptr)
    return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // Puts the template's fields into the order and punctuation of the locale, so the result can
  // differ from the template in more than spacing.
  const auto pattern = generator->getBestPattern(Icu::fromUtf8(dateTemplate), status);
  if (U_FAILURE(status) || pattern.isEmpty())
    return std::nullopt;
  return Icu::toUtf8(pattern);
}

}  // namespace Platform
