#pragma once

// The place of the full event editor in the tray's card: its collapse and close buttons, and
// room for the editor's form, which comes with the event editor's views.

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Vorna {

class ZelIconButton;

class EventEditorPlace final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::function<void()> onCollapse;
    std::function<void()> onDismiss;
  };
  static constexpr double width = 420;

  explicit EventEditorPlace(Props props, QWidget* parent = nullptr);
  ZelIconButton& collapseButton() const { return *collapse_; }
  ZelIconButton& closeButton() const { return *close_; }
  QSize sizeHint() const override;

 private:
  Props props_;
  ZelIconButton* collapse_ = nullptr;
  ZelIconButton* close_ = nullptr;
};

}  // namespace Vorna
