#pragma once

// One suggested prompt as a small rounded chip: its label in the subheadline font on the card
// surface, as wide as the label needs. A click, Space or Return hands the tap on.

#include <functional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"

namespace Vorna {

class ActionChip final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string label;
    std::function<void()> action;
  };
  explicit ActionChip(Props props, QWidget* parent = nullptr);
  const std::string& label() const { return props_.label; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void textScaleChanged() override { updateGeometry(); }

 private:
  Props props_;
};

}  // namespace Vorna
