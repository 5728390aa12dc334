#pragma once

// The small bubble shown while an answer is awaited: the assistant's animation and a line of text,
// never wider than 120 points.

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Platform::UI {
class TextLeaf;
}

namespace Vorna {

class TypingIndicator final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double maxWidth = 120;
  static constexpr double cornerRadius = ZelCore::Radius::roomy;
  static constexpr double animationSize = 24;

  explicit TypingIndicator(QWidget* parent = nullptr);

 protected:
  void textScaleChanged() override;

 private:
  Platform::UI::TextLeaf* text_ = nullptr;
};

}  // namespace Vorna
