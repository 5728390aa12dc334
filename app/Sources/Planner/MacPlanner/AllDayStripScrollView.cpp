/*
 * Keeps one strip filling the whole host: the constructor makes the strip a Qt child, and a resize
 * hands it the host's new rectangle again.
 */
#include "app/Sources/Planner/MacPlanner/AllDayStripScrollView.hpp"

#include <QResizeEvent>

#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"

namespace Vorna {

AllDayStripScrollView::AllDayStripScrollView(std::unique_ptr<AllDayStripView> strip, QWidget* parent)
    : QWidget(parent), strip_(strip.release()) {
  strip_->setParent(this);
  strip_->setGeometry(rect());
  strip_->show();
}

void AllDayStripScrollView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  strip_->setGeometry(rect());
}

}  // namespace Vorna
