#pragma once

// The row of one completed project in the completed timeline: the project's icon on a tinted
// square, its title on one line, and a trailing "Edit Project" button. A click on the row (or
// Space or Return while it has the focus) opens the completed list; the button selects the
// project, so that the tray shows its editor, where it can be marked active again.

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Models/Project.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ZelIconButton;

class CompletedProjectRowView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::Project project;
  };
  static constexpr double spacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double badgeSide = 24;
  static constexpr double badgeRadius = ZelCore::Radius::control;
  static constexpr double badgeOpacity = 0.16;
  static constexpr double rowRadius = ZelCore::Radius::row;
  static constexpr double verticalPadding = 6;
  static constexpr double horizontalPadding = ZelCore::SpacingManager::small;

  explicit CompletedProjectRowView(Props props, QWidget* parent = nullptr);
  ~CompletedProjectRowView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  ZelIconButton& editButton() const { return *edit_; }
  QString shownTitle() const;
  // The colour the badge and its symbol are drawn in.
  QColor projectColor() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void textScaleChanged() override;

 private:
  void openCompleted();
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  ZelIconButton* edit_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
