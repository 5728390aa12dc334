#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"

namespace Vorna {

namespace {

constexpr double minimumTextContrast = 4.5;  // the usual least for small text
constexpr double liftFraction = 0.15;
constexpr int liftSteps = 20;

// The relative luminance of a colour and the contrast ratio of two, as accessibility guidelines
// measure them.
double luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double x = luminance(a);
  const double y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

QColor WeekViewStyle::dayBackground(ZelCore::Appearance a) { return DesignNSColor::background(a); }
QColor WeekViewStyle::weekendBackground(ZelCore::Appearance a) { return DesignNSColor::secondaryBackground(a); }
QColor WeekViewStyle::dayDivider(ZelCore::Appearance a) { return DesignNSColor::border(a); }
QColor WeekViewStyle::hourLine(ZelCore::Appearance a) { return DesignNSColor::border(a); }
QColor WeekViewStyle::halfHourLine(ZelCore::Appearance) { return Qt::transparent; }
QColor WeekViewStyle::allDayDivider(ZelCore::Appearance a) { return DesignNSColor::border(a); }
QColor WeekViewStyle::sidebarDivider(ZelCore::Appearance a) { return DesignNSColor::border(a); }
QColor WeekViewStyle::allDayBackground(ZelCore::Appearance a) { return DesignNSColor::background(a); }

QColor WeekViewStyle::textShade(const ZelCore::Color& color, ZelCore::Appearance a) {
  const double factor = a == ZelCore::Appearance::dark ? 1.0 : 0.5;
  auto byte = [factor](double component) {
    const double scaled = component * factor * 255.0;
    if (!(scaled > 0)) return 0;
    if (scaled >= 255.0) return 255;
    return static_cast<int>(scaled);
  };
  QColor shade(byte(color.red), byte(color.green), byte(color.blue));
  if (a != ZelCore::Appearance::dark) return shade;
  // A colour too dark for the dark grid (the inbox's dark grey, which its done tasks keep) would
  // write grey on grey: it is lifted toward white until it reads on the day's background.
  const QColor ground = dayBackground(a);
  for (int step = 0; step < liftSteps && contrast(shade, ground) < minimumTextContrast; ++step) {
    shade = QColor::fromRgbF(static_cast<float>(shade.redF() + (1 - shade.redF()) * liftFraction),
                             static_cast<float>(shade.greenF() + (1 - shade.greenF()) * liftFraction),
                             static_cast<float>(shade.blueF() + (1 - shade.blueF()) * liftFraction));
  }
  return shade;
}

void WeekViewStyle::drawHorizontalLine(QPainter& p, double left, double right, double y, const QColor& color) {
  // The two give the same pixels where points map to whole device pixels; at a fractional scale
  // their edges round apart, and the pen draws the line.
  const QTransform device = p.deviceTransform();
  const double scale = device.m11();
  if (device.type() <= QTransform::TxScale && scale == device.m22() && scale >= 1 && scale == std::round(scale)) {
    p.fillRect(QRectF(left, y - lineWidth / 2, right - left, lineWidth), color);
    return;
  }
  p.save();
  p.setPen(QPen(color, lineWidth));
  p.drawLine(QPointF(left, y), QPointF(right, y));
  p.restore();
}

}  // namespace Vorna
