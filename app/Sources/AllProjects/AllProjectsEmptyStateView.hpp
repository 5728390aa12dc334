#pragma once

// The board's message when there is no area and no project of the user's own yet.

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Platform::UI {
class TextLeaf;
}

namespace Vorna {

class AllProjectsEmptyStateView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double inset = ZelCore::SpacingManager::large;
  explicit AllProjectsEmptyStateView(QWidget* parent = nullptr);
  QString message() const;

 protected:
  void textScaleChanged() override;

 private:
  Platform::UI::TextLeaf* text_ = nullptr;
};

}  // namespace Vorna
