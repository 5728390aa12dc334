#pragma once

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The months whose day summaries the month grid holds: [start, end), whole months.
struct MonthBufferWindow {
  Platform::Date start;  // the first instant of the first month
  Platform::Date end;    // the first instant of the month after the last

  // `radius` months before the date's month, that month, and radius + 1 months after it (month
  // arithmetic pins month ends: 31 March minus one month is in February).
  static MonthBufferWindow around(Platform::Date date, const Platform::Calendar& calendar, int radius);
  // Whether the day start lies in [start, end).
  bool holds(Platform::Date dayStart) const { return !(dayStart < start) && dayStart < end; }
};

}  // namespace Vorna
