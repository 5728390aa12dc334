#pragma once

// The insertion line of a reorderable list: a 2-point accent bar as wide as offered, with an
// accent ring around a sidebar-coloured centre at its leading end (reaching 3 above and below).

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Vorna {

class DragDestinationIndicator final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {};  // the line takes the width it is given and nothing else
  explicit DragDestinationIndicator(Props props, QWidget* parent = nullptr);
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}
  QSize sizeHint() const override { return {100, 2}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace Vorna
