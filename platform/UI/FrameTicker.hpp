#pragma once

#include "platform/UI/Animator.hpp"

class QWidget;

namespace Platform::UI {

// Repaints a widget on every display frame while it is visible, for views that draw from the
// animator's clock (spinners, moving gradients, vector animations). It stops by itself once the
// widget is hidden; `start` again from the widget's showEvent.
class FrameTicker final : public AnimationNode {
 public:
  explicit FrameTicker(QWidget& view);
  ~FrameTicker() override;

  void start();
  void stop();

  bool step(double now) override;
  void finish() override {}

 private:
  QWidget& view_;
};

}  // namespace Platform::UI
