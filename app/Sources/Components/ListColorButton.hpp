#pragma once

// One swatch of the colour picker: a 24-point circle of its colour, with a white ring while it is
// the selected colour (full) or under the pointer (half), the ring moving with the hover spring.
// A click, Space or Return reports the tap.

#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"
#include "platform/UI/Animated.hpp"

namespace Platform::UI {
class HoverTracker;
}

namespace Vorna {

class ListColorButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string color;
    std::string selectedColor;
    std::function<void()> onTap;
  };
  explicit ListColorButton(Props props, QWidget* parent = nullptr);
  ~ListColorButton() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  bool isSelected() const { return props_.color == props_.selectedColor; }
  bool isHovering() const { return hovering_; }
  // The ring's opacity as it is heading: 0 (none), 0.5 (hovered) or 1 (selected).
  double ringOpacity() const;
  double presentedRingOpacity() const { return ring_.value(); }
  QSize sizeHint() const override;

 protected:
  void activated() override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintContent(QPainter& painter) override;

 private:
  void restyle(const Platform::UI::Transaction& tx);
  Props props_;
  bool hovering_ = false;
  Platform::UI::Animated<double> ring_{this, 0.0};
  std::unique_ptr<Platform::UI::HoverTracker> hover_;  // goes first: its callbacks use the members
};

}  // namespace Vorna
