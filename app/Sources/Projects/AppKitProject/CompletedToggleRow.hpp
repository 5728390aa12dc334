#pragma once

// The board row that shows or hides the project's completed tasks: "Show completed" or "Hide
// completed" as a plain button in gray.

#include <functional>

#include "app/Sources/Components/PaintedButton.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

class CompletedToggleRow final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    bool isShowing = false;
    std::function<void()> onTap;
  };
  static constexpr double topPadding = 4;
  static constexpr double bottomPadding = ZelCore::SpacingManager::medium;

  explicit CompletedToggleRow(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QString shownText() const;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void textScaleChanged() override { update(); }

 private:
  Props props_;
};

}  // namespace Vorna
