#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"

#include <cmath>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"

namespace Vorna {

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
  return QColor(byte(color.red), byte(color.green), byte(color.blue));
}

}  // namespace Vorna
