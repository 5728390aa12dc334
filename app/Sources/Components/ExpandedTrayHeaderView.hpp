#pragma once

// The large header of an expanded tray panel: a 160-point card with the owner's background (and an
// optional 96-point illustration 24 points in from its top-leading corner) clipped to a rounded
// rectangle, a white title, an optional dimmed description that wraps as far as it needs, and the
// close button in the top-trailing corner. The close button only runs the owner's action.

#include <optional>

#include "app/Sources/Components/ChildView.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Slot.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class ExpandedTrayHeaderView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    LocalizedStringKey title;
    std::optional<LocalizedStringKey> description;
    std::function<void()> closeButtonAction;
    CloseButton::Style closeButtonStyle = CloseButton::Style::transparent;
    std::optional<ChildView> background;         // fills the card
    std::optional<ChildView> backgroundContent;  // the illustration
  };
  static constexpr double cardHeight = 160, padding = ZelCore::SpacingManager::large, spacing = ZelCore::SpacingManager::medium, contentSide = 96, cornerRadius = ZelCore::Radius::card;

  explicit ExpandedTrayHeaderView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QString titleText() const;
  std::optional<QString> descriptionText() const;
  CloseButton& closeButton() const { return *close_; }
  QWidget* backgroundView() const { return background_.currentWidget(); }
  QWidget* backgroundContentView() const { return content_.currentWidget(); }
  QRectF titleFrame() const;
  QRectF descriptionFrame() const;  // empty without a description

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, height()}; }
  // The card's height at `width`: 160 points, or what its texts need when that is more.
  int heightFor(int width) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void textScaleChanged() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  void fitHeight();

  Props props_;
  Platform::UI::Slot<std::string> background_{*this};
  Platform::UI::Slot<std::string> content_{*this};
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
  CloseButton* close_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
