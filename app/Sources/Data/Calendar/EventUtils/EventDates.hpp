#pragma once

// The date and hour-grid helpers of the event views, beside the other event helpers.

#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/CivilDate.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::EventUtils {

// The start of the first day of `timeZone` after the event's last day: the day after its end day
// when it ends on the day it starts (or earlier); else its end day for a Google event and for an
// end exactly on midnight, the day after for a local one. A Google all-day event's days are its
// bounds' allDayDate, so its noon anchors keep their dates east of UTC+12 too.
Platform::Date dayInterval(const ZelCore::Event& event, const Platform::Calendar& calendar,
                           const Platform::TimeZone& timeZone);

// The start of the day in the calendar that has the date (its first instant: a daylight-saving
// change may skip midnight).
Platform::Date startOfCivilDay(const Platform::Calendar& calendar, Platform::CivilDate day);

// The hour grid, in the user's calendar and zone (seconds ignored): the y position of a time,
// `topInset` / 2 + (hour + minute / 60) × `hourHeight` - 5.
double gridOffset(Platform::Date date, double topInset, double hourHeight);
// hour + minute / 60.
float fractionalHour(Platform::Date date);
// hours × hourHeight - 2.
double eventHeight(float hours, double hourHeight);
// (end - start) / 3600, negative when the end comes first.
float durationInHours(Platform::Date start, Platform::Date end);
// The width of one of `count` side-by-side items: width / count - 4 from two on, else width - 8.
double overlapColumnWidth(int count, double width);

}  // namespace Vorna::EventUtils
