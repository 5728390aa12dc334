#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Platform {
class Calendar;
}

namespace Vorna {

// What the morning overview needs before any model is asked: its fallback texts and the plan of
// the next overview for each weekday. Schedules nothing itself.
namespace RetentionNotificationManager {

struct MorningOverviewPlanItem {
  int weekday = 1;         // 1 Sunday … 7 Saturday
  Platform::Date date;     // the first 09:00 on that weekday after the planning moment
  std::string identifier;  // "morningOverview_<weekday>"
  std::string fallbackTitle;
  std::string fallbackBody;
  bool shouldAttemptPersonalization = false;  // the date falls on tomorrow or the day after

  bool operator==(const MorningOverviewPlanItem&) const = default;
};

// An index below the count, uniformly drawn.
using Draw = std::function<std::size_t(std::size_t count)>;
Draw systemDraw();

// The localised fallback texts, built once.
std::span<const std::string> morningTitles();
std::span<const std::string> morningBodies();

// One item per weekday 1 to 7 whose next 09:00 after `now` the calendar finds (a skipped 09:00 is
// the next existing time, a repeated one the first), in weekday order.
std::vector<MorningOverviewPlanItem> morningOverviewPlan(Platform::Date now,
                                                         const Platform::Calendar& calendar,
                                                         const Draw& draw = systemDraw());

}  // namespace RetentionNotificationManager

}  // namespace Vorna
