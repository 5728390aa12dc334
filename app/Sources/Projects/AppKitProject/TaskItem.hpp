#pragma once

// A plain rounded board row with an accent-tinted selection. The board registers it for rows it
// draws itself; nothing hosts content in it.

#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/ReusableView.hpp"

namespace Vorna {

class TaskItem final : public Platform::UI::ReusableView {
  Q_OBJECT
 public:
  static constexpr double cornerRadius = ZelCore::Radius::row;
  static constexpr double selectedTintOpacity = 0.12;
  static constexpr double selectionSeconds = 0.15;

  TaskItem();
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // The tint's opacity now (0 unselected).
  double tint() const { return tint_.value(); }
  void prepareForReuse() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_ = false;
  Platform::UI::Animated<double> tint_{this, 0.0};
};

}  // namespace Vorna
