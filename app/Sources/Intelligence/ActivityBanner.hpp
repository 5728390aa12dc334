#pragma once

// What the assistant is doing while an answer is prepared: its animation and a short status text
// ("Thinking…", or the running tool's label), shown as it is. With reduced motion the animation
// rests on its last frame.

#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class TextLeaf;
}

namespace Vorna {

class RiveView;

class ActivityBanner final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string text;
  };
  static constexpr double spacing = 4;
  static constexpr double animationSize = 20;

  explicit ActivityBanner(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QString text() const;
  const RiveView& animation() const { return *animation_; }

 protected:
  void textScaleChanged() override;

 private:
  Props props_;
  Platform::UI::TextLeaf* text_ = nullptr;
  RiveView* animation_ = nullptr;
};

}  // namespace Vorna
