#pragma once

// One item of the sidebar: an icon-only button with a selected look, an animated hover look (the
// "Border" at half opacity, or a moving gradient of the item's hover colours with a white icon),
// and its title in a tooltip panel after one second of unbroken hover. The panel sits with its
// bottom edge 8 above the button and its left edge on the button's, follows the button, never
// takes the focus, and goes when the pointer leaves, on a click (before the action runs) and when
// the button goes. Tab focuses the item; Return and Space press it.

#include <QColor>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/OverlayHost.hpp"

namespace Platform::UI {
class FrameTicker;
class HoverTracker;
}  // namespace Platform::UI

namespace Vorna {

class SidebarButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string icon;  // a symbol name or one of the design system's own images ("planner")
    LocalizedStringKey title;
    bool isSelected = false;
    std::optional<std::vector<ZelCore::ThemedColor>> hoverColors;
    std::function<void()> onTap;
  };
  static constexpr std::chrono::seconds hoverDelay{1};
  static constexpr double panelGap = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double verticalPadding = ZelCore::SpacingManager::medium;
  static constexpr double cornerRadius = ZelCore::Radius::row;

  explicit SidebarButton(Props props, QWidget* parent = nullptr);
  ~SidebarButton() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  bool isHovering() const { return hovering_; }
  bool isTitlePanelShown() const { return panel_.isOpen(); }
  QWidget* titlePanel() const { return panel_.widget(); }
  // The icon's colour as drawn now (the hover look glides to its target).
  QColor iconColor() const { return icon_.value(); }
  // What the icon and background are heading for.
  QColor targetIconColor() const;
  bool drawsGradient() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void handleHover(bool inside);
  void showTitlePanel();
  void hideTitlePanel();
  QColor targetFill() const;
  void applyLook(const Platform::UI::Transaction& tx);

  Props props_;
  bool hovering_ = false;
  double gradientStart_ = 0;
  Platform::UI::Animated<QColor> icon_;
  Platform::UI::Animated<QColor> fill_;
  std::unique_ptr<Platform::UI::FrameTicker> ticker_;
  Platform::UI::HoverTracker* hover_ = nullptr;
  Platform::UI::PanelHandle panel_;
  Platform::TaskHandle<void> pending_;
};

}  // namespace Vorna
