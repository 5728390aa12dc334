/*
 * Converts between week rows, dates and scroll offsets. Dates are counted in whole weeks from the
 * base week, while the offset functions are pure arithmetic on the row pitch and know nothing of
 * dates. Whatever changes the calendar or the base week also empties the caches, since cached week
 * starts hold only for the pair they were computed with.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekSections.hpp"

#include <algorithm>
#include <cmath>

#include "core/Sources/Utils/DateUtils.hpp"

namespace Vorna {

namespace {
using Component = Platform::Calendar::Component;

Platform::Calendar sundayFirst(Platform::Calendar calendar) {
  calendar.setFirstWeekday(1);
  return calendar;
}
}  // namespace

// `local_` copies `calendar_`, which relies on `calendar_` being declared first in the class.
MonthWeekSections::MonthWeekSections(Platform::Calendar calendar, Platform::Date now)
    : calendar_(sundayFirst(std::move(calendar))), local_(calendar_) {
  baseWeekStart_ = ZelCore::startOfWeek(monthStart(now), calendar_);
}

void MonthWeekSections::setCalendar(Platform::Calendar calendar) {
  calendar_ = sundayFirst(std::move(calendar));
  local_ = calendar_;
  clearCaches();
}

int MonthWeekSections::clampSection(int section) { return std::clamp(section, 0, sectionCount - 1); }

Platform::Date MonthWeekSections::weekStart(int section) {
  if (const auto found = weekStarts_.find(section); found != weekStarts_.end()) return found->second;
  // Row 203 lies (203 - 210) * 7 = -49 days from the base week. The section is not clamped here.
  const Platform::Date start =
      calendar_.dateByAdding(Component::day, (section - baseSection) * 7, baseWeekStart_).value_or(baseWeekStart_);
  if (weekStarts_.size() >= cacheCapacity) weekStarts_.clear();
  weekStarts_.emplace(section, start);
  return start;
}

int MonthWeekSections::section(Platform::Date date) const {
  const Platform::Date week = ZelCore::startOfWeek(date, calendar_);
  const auto days = calendar_.dateComponents(Platform::Calendar::Components{Component::day}, baseWeekStart_, week).day;
  // Rounds down, so a difference of -3 days would give week -1 and not 0.
  const int weeks = static_cast<int>(std::floor(static_cast<double>(days.value_or(0)) / 7.0));
  return clampSection(weeks + baseSection);
}

Platform::Date MonthWeekSections::monthProbeDate(int section) {
  const Platform::Date start = weekStart(clampSection(section + probeRowOffset));
  return calendar_.dateByAdding(Component::day, probeDayOffset, start).value_or(start);
}

Platform::Date MonthWeekSections::dayStart(Platform::Date date) {
  // Rounding down keeps dates before the reference date in their own minute: -30 seconds gets key
  // -1, not 0.
  const auto key = static_cast<std::int64_t>(std::floor(date.timeIntervalSinceReferenceDate() / 60.0));
  if (const auto found = dayStarts_.find(key); found != dayStarts_.end()) return found->second;
  const Platform::Date start = local_.startOfDay(date);
  if (dayStarts_.size() >= cacheCapacity) dayStarts_.clear();
  dayStarts_.emplace(key, start);
  return start;
}

Platform::Date MonthWeekSections::monthStart(Platform::Date date) const {
  const auto month = calendar_.dateInterval(Component::month, date);
  return month ? month->start : date;
}

void MonthWeekSections::clearCaches() {
  weekStarts_.clear();
  dayStarts_.clear();
}

// After a shift by 10, row 210 shows the week row 220 showed, so the caller must move the offset
// by ten rows to keep the picture still.
void MonthWeekSections::shiftBase(int weeks) {
  baseWeekStart_ = calendar_.dateByAdding(Component::day, weeks * 7, baseWeekStart_).value_or(baseWeekStart_);
  clearCaches();
}

void MonthWeekSections::rebaseOn(Platform::Date date) {
  baseWeekStart_ = ZelCore::startOfWeek(date, calendar_);
  clearCaches();
}

double MonthWeekSections::offset(int section, double stride) {
  return std::round(topInset + clampSection(section) * stride);
}

std::optional<int> MonthWeekSections::sectionAt(double y, double stride) {
  // Written this way round so that a NaN stride is refused too.
  if (!(stride > 0)) return std::nullopt;
  return clampSection(static_cast<int>(std::floor(std::max(y - topInset, 0.0) / stride)));
}

std::optional<MonthWeekSections::Anchor> MonthWeekSections::anchorAt(double y, double stride) {
  const auto row = sectionAt(y, stride);
  if (!row) return std::nullopt;
  // With stride 100, y = 262 gives row 2 and fraction 0.5; offsetOf at stride 120 then returns
  // 312. Inside the top inset the fraction is negative: y = 0 gives -0.12, which leads back to 0.
  return Anchor{*row, (y - (*row * stride + topInset)) / stride, stride};
}

double MonthWeekSections::offsetOf(int section, double fraction, double stride) {
  return std::max(std::round(fraction * stride + clampSection(section) * stride + topInset), 0.0);
}

double MonthWeekSections::glideSeconds(double distance, double stride) {
  // Expects a distance without sign. At stride 100, 250 points take 0.33 s, and 300 or more take
  // 0.36 s.
  return 0.18 + 0.06 * std::min(distance / std::max(stride, 1.0), 3.0);
}

}  // namespace Vorna
