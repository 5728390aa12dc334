/*
 * Paints the 24 hour labels and the divider at the right edge, in document coordinates shifted by
 * the vertical origin of the shared scroll model. The widget keeps no scroll position itself:
 * wheel input goes to the model, whose move signal asks for a repaint. A paint reads the constants
 * and the formatter afresh, so changing either needs only an update.
 */
#include "app/Sources/Planner/MacPlanner/HourSidebarView.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

HourSidebarView::HourSidebarView(Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale,
                                 CalendarGeometryConstants constants, Platform::UI::ScrollModel& scroll, QWidget* parent)
    : QWidget(parent),
      calendar_(std::move(calendar)),
      timeZone_(std::move(timeZone)),
      locale_(std::move(locale)),
      constants_(constants),
      scroll_(scroll),
      dependencies_(Platform::DependencyValues::current()) {
  Platform::UI::Accessibility::set(*this, {.hidden = true});
  connect(&scroll_, &Platform::UI::ScrollModel::moved, this, [this](QPointF from, QPointF to) {
    if (from.y() != to.y()) update();
  });
  updateFormatter();
}

void HourSidebarView::updateFormatter() {
  formatter_.setLocale(locale_);
  formatter_.setTimeZone(timeZone_);
  formatter_.setLocalizedDateFormatFromTemplate("j");
  update();
}

void HourSidebarView::setConstants(const CalendarGeometryConstants& constants) {
  constants_ = constants;
  update();
}

QRectF HourSidebarView::labelRect(int hour) const {
  // With allDayHeight 24 and hourRowHeight 48, hour 9 has its line at 24 + 432 = 456, so the label
  // spans 450 to 462.
  return {0, constants_.allDayHeight + hour * constants_.hourRowHeight - labelHeight / 2, width() - trailingInset,
          labelHeight};
}

void HourSidebarView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const ZelCore::Appearance appearance = Theme::appearanceOf(this);
  const double originY = scroll_.origin().y();
  // Scrolled down by 300, widget rows 0 to 100 are document rows 300 to 400; the painter shifts
  // the other way, so labelRect serves both clipping and drawing.
  const QRectF dirty = QRectF(event->rect()).translated(0, originY);  // in document coordinates
  painter.translate(0, -originY);

  painter.setFont(Platform::UI::Fonts::make(labelFontSize));
  painter.setPen(DesignNSColor::secondaryLabel(appearance));
  const Platform::Date now = dependencies_.get<Platform::DateKey>()();
  const Platform::Date today = calendar_.startOfDay(now);
  for (int hour = 0; hour < 24; ++hour) {
    const QRectF rect = labelRect(hour);
    if (!rect.intersects(dirty)) continue;
    // The calendar picks the instant and the formatter prints it in timeZone_, so the two zones
    // must agree or the labels shift. An hour the calendar can't set prints as the start of the
    // day.
    const Platform::Date time = calendar_.dateBySettingHour(hour, 0, 0, today).value_or(today);
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(formatter_.string(time)));
  }
  painter.setPen(QPen(WeekViewStyle::sidebarDivider(appearance), 1));
  // Centred on half a pixel, the 1-wide pen covers just the last column.
  const double x = width() - 0.5;
  painter.drawLine(QPointF(x, dirty.top()), QPointF(x, dirty.bottom()));
}

void HourSidebarView::wheelEvent(QWheelEvent* event) { event->setAccepted(scroll_.wheel(*event, Qt::Vertical)); }

}  // namespace Vorna
