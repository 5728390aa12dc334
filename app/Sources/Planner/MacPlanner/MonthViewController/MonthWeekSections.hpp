#pragma once

// The month grid's scroll space: 420 week rows, Sunday first, around a movable base week shown by
// row 210. Rows map to dates and back, offsets to rows and back, and the grid is rebased (base
// week and offset moved together) so that the user can scroll without end. Week and day starts
// are cached, 500 entries at most each. On the main actor.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

class MonthWeekSections {
 public:
  static constexpr int sectionCount = 420;
  static constexpr int baseSection = 210;
  static constexpr double topInset = ZelCore::SpacingManager::medium;
  static constexpr int probeRowOffset = 2;  // the visible month is that of the Wednesday
  static constexpr int probeDayOffset = 3;  // of the third visible week row
  static constexpr int scrollBandFirst = 105, scrollBandLast = 315;  // a top row outside rebases
  static constexpr int jumpBandFirst = 71, jumpBandLast = 349;       // a jump target outside rebases
  static constexpr std::size_t cacheCapacity = 500;

  // Where the top edge of the visible area lies: a row and how far into it, as a fraction of the
  // row pitch.
  struct Anchor {
    int section = 0;
    double fraction = 0;
    double oldStride = 0;
    bool operator==(const Anchor&) const = default;
  };

  // `calendar` gets Sunday as its first weekday; the base week is that of the first of the month
  // holding `now`.
  MonthWeekSections(Platform::Calendar calendar, Platform::Date now);

  const Platform::Calendar& calendar() const { return calendar_; }
  // Keeps the base week; clears the caches.
  void setCalendar(Platform::Calendar calendar);
  Platform::Date baseWeekStart() const { return baseWeekStart_; }

  static int clampSection(int section);
  Platform::Date weekStart(int section);
  // The row of the week holding the date, within 0 … 419.
  int section(Platform::Date date) const;
  Platform::Date monthProbeDate(int section);
  // The start of the date's day, cached per whole minute.
  Platform::Date dayStart(Platform::Date date);
  // The first instant of the date's month (the date itself when the calendar has none).
  Platform::Date monthStart(Platform::Date date) const;
  void clearCaches();

  // Moves the base week by `weeks` (the rows' dates shift with it).
  void shiftBase(int weeks);
  // Makes the week holding `date` the base week.
  void rebaseOn(Platform::Date date);

  // Offsets: section s starts at 12 + s × stride; offsets are whole points.
  static double offset(int section, double stride);
  static std::optional<int> sectionAt(double y, double stride);
  static std::optional<Anchor> anchorAt(double y, double stride);
  static double offsetOf(int section, double fraction, double stride);
  // The glide of a programmatic scroll over `distance` points: 0.18 s plus 0.06 s per row, at
  // most three rows' worth.
  static double glideSeconds(double distance, double stride);

 private:
  Platform::Calendar calendar_;
  Platform::Calendar local_;  // the calendar in its own zone, for day starts
  Platform::Date baseWeekStart_;
  std::unordered_map<int, Platform::Date> weekStarts_;
  std::unordered_map<std::int64_t, Platform::Date> dayStarts_;
};

}  // namespace Vorna
