#pragma once

// The row above the week grid naming each day column by weekday and day of the month: a
// viewport-sized port that scrolls horizontally with the canvas over the grid's scroll model, so
// column d spans d × dayWidth … (d + 1) × dayWidth of the document. Today's number stands in a red
// circle, which moves at each local midnight. The texts scale with "fontFactor". Each shown column
// is an accessible element carrying its full date.

#include <QWidget>

#include <cstdint>
#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarGeometryConstants.hpp"
#include "app/Sources/Planner/MacPlanner/DayRange.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedSubscription.hpp"
#include "platform/UI/Accessibility.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Platform::UI {
class ScrollModel;
}

namespace Vorna {

class WeekHeaderView final : public QWidget {
  Q_OBJECT
 public:
  // Today comes from the `date` dependency and the midnight wait from the `continuousClock` one, both
  // as current at construction.
  WeekHeaderView(Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale, Platform::Date baseDate,
                 CalendarGeometryConstants constants, std::int64_t totalDays, Platform::UI::ScrollModel& scroll,
                 QWidget* parent = nullptr);
  ~WeekHeaderView() override;

  // The weekday ("EEE"), day ("d") and full-date formatters in the current locale and zone.
  void updateFormatters();
  void setCalendar(Platform::Calendar calendar);
  void setTimeZone(Platform::TimeZone timeZone);  // then updateFormatters
  void setLocale(Platform::Locale locale);        // then updateFormatters
  void setConstants(const CalendarGeometryConstants& constants);

  const Platform::Calendar& calendar() const { return calendar_; }
  const Platform::TimeZone& timeZone() const { return timeZone_; }
  const CalendarGeometryConstants& constants() const { return constants_; }

  // What one column shows, in document coordinates.
  struct Column {
    std::int64_t day = 0;
    QString title;      // "Wed"
    QString number;     // "11"
    bool isToday = false;
    QRectF titleRect;
    QRectF numberRect;
    QRectF circle;      // today's: empty otherwise
    QString fullDate;   // "Wednesday, 11 June 2025, today"
  };
  // The columns at least 2 % inside the document rectangle, clamped to the days there are.
  std::vector<Column> columns(const QRectF& documentRect) const;
  // The column index of today in the header's zone.
  std::int64_t todayIndex() const;

  static constexpr double baseFontSize = 12;
  static constexpr double titleGap = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double circlePadding = 6;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  double scale() const;
  void scheduleMidnight();

  Platform::Calendar calendar_;
  Platform::TimeZone timeZone_;
  Platform::Locale locale_;
  Platform::Date baseDate_;
  CalendarGeometryConstants constants_;
  std::int64_t totalDays_;
  Platform::DateFormatter titleFormatter_;
  Platform::DateFormatter dayFormatter_;
  Platform::DateFormatter fullFormatter_;
  Platform::UI::ScrollModel& scroll_;
  Platform::DependencyValues dependencies_;
  Platform::Shared<double> fontFactor_;
  Platform::SharedSubscription fontFactorChanged_;
  Platform::AnyTaskHandle midnight_;
};

}  // namespace Vorna
