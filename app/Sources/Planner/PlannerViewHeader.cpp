/*
 * Draws a month and year as two adjoining texts and cross-fades them when they change. Setting new
 * texts keeps the outgoing pair and restarts a presence value at 0. Each paint then draws the old
 * pair at one minus that value and the new pair at the value itself. Size hints come from the same
 * two fonts the painting uses, so the width asked for matches the width drawn.
 */
#include "app/Sources/Planner/PlannerViewHeader.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

namespace {
constexpr double nameYearSpacing = 4;
constexpr double shortestName = 24;  // what the elided name keeps before the year gives way too

QFont monthFont() { return customFont(ZelCore::TextStyle::title3); }
QFont yearFont() { return customFont(ZelCore::TextStyle::title3, ZelCore::FontWeight::regular); }
}  // namespace

PlannerViewHeader::PlannerViewHeader(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  // Equal pairs make the paint skip the outgoing text, so a fresh header has nothing to fade from.
  previous_ = props_;
  setAccessibleName(props_.month + QLatin1Char(' ') + props_.year);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PlannerViewHeader::setProps(Props props) {
  if (props == props_) return;
  const bool first = props_.month.isEmpty() && props_.year.isEmpty();
  // For the first date both pairs are made equal, so no blank text is treated as outgoing.
  previous_ = first ? props : props_;
  props_ = std::move(props);
  setAccessibleName(props_.month + QLatin1Char(' ') + props_.year);
  // The new date comes in from nothing while the old one goes, always with the page's spring
  // (whatever moved the date); under reduced motion it jumps. The first date simply shows.
  if (!first) {
    // The jump to 0 must come before the spring, or a settled value of 1 would have nowhere to
    // travel.
    presence_.set(0.0, Platform::UI::Transaction::none());
    presence_.set(1.0, Platform::UI::Transaction{DesignAnimation::scopeSpring});
  }
  updateGeometry();
  update();
}

QSize PlannerViewHeader::sizeHint() const {
  const QFont monthIn = monthFont();
  const QFont yearIn = yearFont();
  // The fonts are part of the key, so a new text scale misses the cache without anything clearing
  // it.
  if (measured_ && measured_->props == props_ && measured_->month == monthIn && measured_->year == yearIn) {
    return measured_->size;
  }
  const QFontMetricsF monthMetrics(monthIn);
  const QFontMetricsF yearMetrics(yearIn);
  const double month = monthMetrics.horizontalAdvance(props_.month);
  const double year = yearMetrics.horizontalAdvance(props_.year);
  const double height = std::max(monthMetrics.height(), yearMetrics.height());
  const QSize size(static_cast<int>(std::ceil(month + nameYearSpacing + year)), static_cast<int>(std::ceil(height)));
  measured_ = Measured{.props = props_, .month = monthIn, .year = yearIn, .size = size};
  return size;
}

// A zero minimum width lets a layout squeeze the header below its hint; the painting then elides.
QSize PlannerViewHeader::minimumSizeHint() const { return {0, sizeHint().height()}; }

void PlannerViewHeader::textScaleChanged() { updateGeometry(); }

void PlannerViewHeader::paintTexts(QPainter& painter, const Props& texts, double opacity) const {
  if (opacity <= 0) return;
  painter.setOpacity(opacity);
  const QFontMetricsF monthMetrics(monthFont());
  const QFontMetricsF yearMetrics(yearFont());
  const double available = width();
  double yearWidth = yearMetrics.horizontalAdvance(texts.year);
  double monthWidth = monthMetrics.horizontalAdvance(texts.month);
  // The name gives way first, down to a few letters; then the year is elided as well.
  if (monthWidth + nameYearSpacing + yearWidth > available) {
    // With 100 available, a name of 80 and a year of 40, the name gets 56 and the year stays 40.
    // With 50 available the name stops at 24 and the year gets 22. A name already narrower than 24
    // keeps its own width.
    monthWidth = std::max(std::min(monthWidth, shortestName), available - nameYearSpacing - yearWidth);
    yearWidth = std::max(0.0, std::min(yearWidth, available - monthWidth - nameYearSpacing));
  }
  const QRectF bounds = rect();
  painter.setFont(monthFont());
  painter.setPen(color(ZelCore::DesignColor::neutral()));
  // The extra unit is slack, so a text that just fits is not elided by rounding.
  painter.drawText(QRectF(0, bounds.top(), monthWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   monthMetrics.elidedText(texts.month, Qt::ElideRight, monthWidth + 1));
  painter.setFont(yearFont());
  painter.setPen(color(ZelCore::DesignColor::gray()));
  const double yearLeft = monthWidth + nameYearSpacing;
  painter.drawText(QRectF(yearLeft, bounds.top(), yearWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   yearMetrics.elidedText(texts.year, Qt::ElideRight, yearWidth + 1));
}

void PlannerViewHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // A spring can overshoot its target, while an opacity has to stay between 0 and 1.
  const double p = std::clamp(presence_.value(), 0.0, 1.0);
  if (p < 1 && previous_ != props_) paintTexts(painter, previous_, 1 - p);
  paintTexts(painter, props_, p);
}

}  // namespace Vorna
