#pragma once

// One cell of the icon picker: the symbol fitted into 16 points with 8 points around it, white on
// the accent when it is the selected icon, grey otherwise with a faint fill under the pointer. A
// click, Space or Return reports the tap.

#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"

namespace Platform::UI {
class HoverTracker;
}

namespace Vorna {

class ListIconButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string iconName;
    std::string selectedIcon;
    std::function<void()> onTap;
  };
  explicit ListIconButton(Props props, QWidget* parent = nullptr);
  ~ListIconButton() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  bool isSelected() const { return props_.iconName == props_.selectedIcon; }
  bool isHovering() const { return hovering_; }
  QColor symbolColor() const;
  // The fill behind the symbol; transparent when there is none.
  QColor backgroundFill() const;
  QSize sizeHint() const override;

 protected:
  void activated() override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintContent(QPainter& painter) override;

 private:
  Props props_;
  bool hovering_ = false;
  std::unique_ptr<Platform::UI::HoverTracker> hover_;  // goes first: its callbacks use the members
};

}  // namespace Vorna
