#pragma once

// The hour labels left of the week grid: a viewport-sized port that scrolls vertically with the
// canvas over the grid's scroll model, so hour h sits at y = allDayHeight + h × hourRowHeight of the
// document. It draws only; its labels are hidden from assistive technology (the boxes carry times).

#include <QWidget>

#include "app/Sources/Planner/MacPlanner/CalendarGeometryConstants.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Platform::UI {
class ScrollModel;
}

namespace Vorna {

class HourSidebarView final : public QWidget {
  Q_OBJECT
 public:
  // The labels' "today" comes from the `date` dependency current at construction.
  HourSidebarView(Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale,
                  CalendarGeometryConstants constants, Platform::UI::ScrollModel& scroll, QWidget* parent = nullptr);

  // The hour alone, in the locale's 12- or 24-hour form (template "j").
  void updateFormatter();
  const CalendarGeometryConstants& constants() const { return constants_; }
  void setConstants(const CalendarGeometryConstants& constants);
  const Platform::DateFormatter& formatter() const { return formatter_; }

  // The label rectangle of hour h in document coordinates: centred on its line, 6 points in from
  // the right edge.
  QRectF labelRect(int hour) const;

  static constexpr double labelFontSize = 11;
  static constexpr double labelHeight = 12;
  static constexpr double trailingInset = 6;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  Platform::Calendar calendar_;
  Platform::TimeZone timeZone_;
  Platform::Locale locale_;
  CalendarGeometryConstants constants_;
  Platform::DateFormatter formatter_;
  Platform::UI::ScrollModel& scroll_;
  Platform::DependencyValues dependencies_;
};

}  // namespace Vorna
