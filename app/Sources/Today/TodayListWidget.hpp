#pragma once

// The base of the Today lists' containers (the day list, a project group, the Deadlines card).
// They nest lists of rows inside lists, and a stack asks each child for both its ideal and its
// minimum size, so an uncached hint is asked for again at every level above it. Each container
// keeps its hints until its layout is invalidated.

#include <QEvent>
#include <QSize>

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Vorna {

class TodayListWidget : public ControlWidget {
 public:
  using ControlWidget::ControlWidget;

  QSize sizeHint() const override {
    if (!hint_) hint_ = ControlWidget::sizeHint();
    return *hint_;
  }
  QSize minimumSizeHint() const override {
    if (!minimum_) minimum_ = ControlWidget::minimumSizeHint();
    return *minimum_;
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange) forgetHints();
    return ControlWidget::event(event);
  }
  void forgetHints() {
    hint_.reset();
    minimum_.reset();
  }

 private:
  mutable std::optional<QSize> hint_;
  mutable std::optional<QSize> minimum_;
};

}  // namespace Vorna
