#pragma once

// Where a dragged card will land on the all-projects board, and the empty slot of a section
// without projects: a card-shaped outline, lit in the accent colour while the card is over it.
// Hidden from assistive technology.

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Vorna {

class ProjectDropPlaceholderCardView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool isActive = false;
  };
  explicit ProjectDropPlaceholderCardView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

}  // namespace Vorna
