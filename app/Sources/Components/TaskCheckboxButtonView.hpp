#pragma once

// The small rounded check box at the start of every task row. It shows `done` and runs `action`
// when clicked; the owner decides what done becomes.

#include <functional>

#include "app/Sources/Components/PaintedButton.hpp"

namespace Vorna {

class TaskCheckboxButtonView final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::function<void()> action;
    ZelCore::ThemedColor color;  // the empty box's border, at half opacity
    bool done = false;
  };
  explicit TaskCheckboxButtonView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override { return {14, 16}; }

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  Props props_;
};

}  // namespace Vorna
