#pragma once

// A span between two dates as text, over ICU's interval formats: the fields the two dates share are
// written once ("10:00 – 11:30 AM", "3–5 March 2026"), in the locale's order and spelling. Styles
// pick the fields as DateFormatter's do; with both styles none the text is empty. A plain value
// holding its settings; the ICU formatters behind it are kept per thread and per setting.
//
//   Platform::DateIntervalFormatter times;
//   times.setDateStyle(DateFormatter::Style::noStyle);
//   times.setTimeStyle(DateFormatter::Style::shortStyle);
//   times.string(start, end);   // "9:00 – 9:30 AM"

#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Platform {

class DateIntervalFormatter {
 public:
  using Style = DateFormatter::Style;

  // The user's auto-updating locale and zone, date style medium and time style short.
  DateIntervalFormatter();

  const Locale& locale() const { return locale_; }
  void setLocale(Locale locale) { locale_ = std::move(locale); }
  const TimeZone& timeZone() const { return timeZone_; }
  void setTimeZone(TimeZone timeZone) { timeZone_ = std::move(timeZone); }
  Style dateStyle() const { return dateStyle_; }
  void setDateStyle(Style style) { dateStyle_ = style; }
  Style timeStyle() const { return timeStyle_; }
  void setTimeStyle(Style style) { timeStyle_ = style; }
  // The fields to show as a template ("MMM d"; "j" is the hour in the locale's form), in place of
  // the two styles; an empty template gives the styles back.
  const std::string& dateTemplate() const { return dateTemplate_; }
  void setDateTemplate(std::string dateTemplate) { dateTemplate_ = std::move(dateTemplate); }

  // From `from` to `to`; a `to` before `from` is written as given. Empty for a date that is not
  // finite.
  std::string string(Date from, Date to) const;

 private:
  Locale locale_;
  TimeZone timeZone_;
  Style dateStyle_ = Style::mediumStyle;
  Style timeStyle_ = Style::shortStyle;
  std::string dateTemplate_;
};

}  // namespace Platform
