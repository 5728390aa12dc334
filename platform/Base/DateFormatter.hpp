#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Platform {

// Dates to text and back, over ICU, in the Gregorian calendar: by a fixed pattern
// ("yyyyMMdd'T'HHmmss'Z'", "EEEE", "dd/MM"), by a template the locale orders and spells
// ("LLLL yyyy", "j"), or by date and time styles. A plain value holding its settings; the ICU
// formatters behind it are kept per thread and per setting.
//
// Parsing is strict unless `setLenient(true)`: the whole text must match the pattern, fields must
// be in range, and fields the text does not give come from 1 January 2000, 00:00.
class DateFormatter {
 public:
  // `short` and `long` are keywords, hence the suffixed names.
  enum class Style { noStyle, shortStyle, mediumStyle, longStyle, fullStyle };

  // The user's auto-updating locale and zone, no pattern, both styles none.
  DateFormatter();
  // A fixed pattern in the given locale and zone.
  DateFormatter(std::string pattern, Locale locale, TimeZone timeZone);

  const Locale& locale() const { return locale_; }
  void setLocale(Locale locale) { locale_ = std::move(locale); }
  const TimeZone& timeZone() const { return timeZone_; }
  void setTimeZone(TimeZone timeZone) { timeZone_ = std::move(timeZone); }

  // A fixed pattern replaces the styles; setting a style replaces the pattern.
  void setDateFormat(std::string pattern);
  // The pattern in use: the fixed one, or the one the locale gives for the styles or template.
  std::string dateFormat() const;
  void setDateStyle(Style style);
  void setTimeStyle(Style style);
  Style dateStyle() const { return dateStyle_; }
  Style timeStyle() const { return timeStyle_; }
  // The locale's best pattern for the fields of the template ("j" is the hour in the locale's 12-
  // or 24-hour form), fixed at the time of the call for the locale set then.
  void setLocalizedDateFormatFromTemplate(std::string_view dateTemplate);
  bool isLenient() const { return lenient_; }
  void setLenient(bool lenient) { lenient_ = lenient; }

  std::string string(Date date) const;
  std::optional<Date> date(std::string_view text) const;

  // The date in the styles of the user's current locale and zone.
  static std::string localizedString(Date date, Style dateStyle, Style timeStyle);
  // The locale's pattern for a template; nothing when ICU has none.
  static std::optional<std::string> dateFormatFromTemplate(std::string_view dateTemplate,
                                                           const Locale& locale);

 private:
  Locale locale_;
  TimeZone timeZone_;
  std::string pattern_;  // empty: the styles decide
  Style dateStyle_ = Style::noStyle;
  Style timeStyle_ = Style::noStyle;
  bool lenient_ = false;
};

}  // namespace Platform
