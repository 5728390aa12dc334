#pragma once

// The strip above the month grid: seven weekday names, Sunday first, each centred in a seventh of it,
// on the design background with a 1-point divider along its bottom. It paints itself; assistive
// technology reads each name as a text.

#include <QString>
#include <QWidget>

#include <array>

#include "platform/Base/Calendar.hpp"

namespace Vorna {

class MonthWeekdayHeaderView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr double height = 28;
  static constexpr double topMargin = 2;
  static constexpr double fontSize = 11;

  explicit MonthWeekdayHeaderView(QWidget* parent = nullptr);

  // Reads the calendar's short standalone weekday names (nothing changes unless it has seven),
  // shifted so that its first weekday comes first, capitalised.
  void updateLabels(const Platform::Calendar& calendar);
  const std::array<QString, 7>& labels() const { return labels_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF columnRect(std::size_t column) const;

  std::array<QString, 7> labels_{};
};

}  // namespace Vorna
