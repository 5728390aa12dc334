#pragma once

// The bar over an area of the all-projects board: the area's icon and title, its edit button and
// the disclosure chevron. A click (or Return or Space while it has the focus) toggles the area, a
// press moved 5 points starts an area drag, and while the board marks it as a drop target (a
// collapsed area during a card drag) it takes dropped cards and can be lit up. It decides nothing
// itself: every action goes to a callback the board sets, with the section it stands for.

#include <QPointF>

#include <functional>
#include <optional>
#include <string>

#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/ReusableView.hpp"

namespace Platform::UI {
class Box;
class DropTarget;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ZelIconButton;

class MacAllProjectsAreaHeaderView final : public Platform::UI::ReusableView {
  Q_OBJECT
 public:
  static constexpr const char* reuseID = "MacAllProjectsAreaHeaderView";
  static constexpr double cornerRadius = ZelCore::Radius::roomy;
  static constexpr double dragThreshold = 5;
  static constexpr double highlightBorderWidth = 1.5;
  static constexpr double highlightFillOpacity = 0.08;

  struct Content {
    std::string icon;
    std::string title;  // empty: "New Area"
    bool isExpanded = true;
    bool acceptsProjectDrop = false;
    bool isDropHighlighted = false;
    bool operator==(const Content&) const = default;
  };

  MacAllProjectsAreaHeaderView();
  ~MacAllProjectsAreaHeaderView() override;

  void configure(int sectionIndex, Content content);
  void setDropHighlighted(bool on);
  void prepareForReuse() override;

  std::optional<int> sectionIndex() const { return sectionIndex_; }
  const Content& content() const { return content_; }
  bool isDropHighlighted() const { return content_.isDropHighlighted; }
  QString shownTitle() const;
  QString disclosureSymbol() const;
  ZelIconButton& editButton() const { return *edit_; }

  std::function<void(int)> onToggle;
  std::function<void(int)> onEditButtonTapped;
  std::function<void(int, QPointF windowPos)> onAreaDragBegan;
  std::function<Platform::UI::DropOperation(int, QPointF local, const QMimeData&)> onProjectDropEntered;
  std::function<Platform::UI::DropOperation(int, QPointF local, const QMimeData&)> onProjectDropUpdated;
  std::function<void(int)> onProjectDropExited;
  std::function<bool(int, const QMimeData&)> onPerformProjectDrop;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applyLook();
  void updateAccessibility();

  std::optional<int> sectionIndex_;
  Content content_;
  bool pressed_ = false;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::SymbolLeaf* disclosure_ = nullptr;
  ZelIconButton* edit_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::DropTarget* drop_ = nullptr;
  Platform::SharedSubscription factor_;
  Platform::SharedSubscription design_;
};

}  // namespace Vorna
