#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellFonts.hpp"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellMetrics.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna {

namespace M = MonthDayCellMetrics;

namespace {

QFont unsharedCopy(const QFont& font) {
  // A setter detaches a copy only when its value looks new to it: with no property marked as set,
  // writing the same size detaches; the marks are put back so that a painter resolves the copy
  // exactly as it does the original.
  QFont copy = font;
  copy.setResolveMask(0);
  copy.setPointSizeF(font.pointSizeF());
  copy.setResolveMask(font.resolveMask());
  return copy;
}

MonthDayCellFonts::Extent extentOf(const QFont& font) {
  const QFontMetricsF metrics(font);
  return {.ascent = metrics.ascent(), .descent = metrics.descent()};
}

}  // namespace

const MonthDayCellFonts& MonthDayCellFonts::shared() {
  static const MonthDayCellFonts fonts = [] {
    MonthDayCellFonts f;
    f.day = Platform::UI::Fonts::make(M::dayFontSize, QFont::DemiBold);
    f.today = Platform::UI::Fonts::make(M::todayFontSize, QFont::DemiBold);
    f.row = Platform::UI::Fonts::make(M::rowFontSize, QFont::Medium);
    f.struckRow = f.row;
    f.struckRow.setStrikeOut(true);
    f.footer = Platform::UI::Fonts::make(M::footerFontSize, QFont::Medium);
    f.dayExtent = extentOf(f.day);
    f.todayExtent = extentOf(f.today);
    f.rowExtent = extentOf(f.row);
    f.footerExtent = extentOf(f.footer);
    return f;
  }();
  return fonts;
}

MonthDayCellFonts MonthDayCellFonts::unshared() const {
  return {.day = unsharedCopy(day),
          .today = unsharedCopy(today),
          .row = unsharedCopy(row),
          .struckRow = unsharedCopy(struckRow),
          .footer = unsharedCopy(footer),
          .dayExtent = dayExtent,
          .todayExtent = todayExtent,
          .rowExtent = rowExtent,
          .footerExtent = footerExtent};
}

const MonthDayCellFonts& MonthDayCellFonts::onThisThread() {
  thread_local const MonthDayCellFonts fonts = [] {
    MonthDayCellFonts own = MonthDayCellFonts::shared().unshared();
    QImage scratch(64, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    for (const QFont* font : {&own.day, &own.today, &own.row, &own.struckRow, &own.footer}) {
      p.setFont(*font);
      p.drawText(QPointF(0, 12), QStringLiteral("09:30 +3 more"));
    }
    return own;
  }();
  return fonts;
}

}  // namespace Vorna
