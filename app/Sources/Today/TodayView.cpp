#include "app/Sources/Today/TodayView.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

TodayView::TodayView(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
  setAccessibleName(QStringLiteral("Today"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TodayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), this));
}

}  // namespace Vorna
