#pragma once

// The small icon button of toolbars, editor headers and trays: an icon with an optional one-line
// text beside it, a rounded highlight while hovered or selected (or a focus ring when hover is
// off), Return while focused, an optional shortcut, and for icon-only buttons a tooltip that
// opens after the pointer has rested on it for one second.

#include <QKeySequence>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Sources/Components/ControlAlignment.hpp"
#include "app/Sources/Components/IconButtonStyle.hpp"
#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/FontManager.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/OverlayHost.hpp"

class QShortcut;

namespace Vorna {

class ZelIconButton final : public PaintedButton {
  Q_OBJECT
 public:
  // A caller-drawn icon: paints into the rectangle in the label colour (or the icon colour).
  struct CustomView {
    double width = 14;
    double height = 14;  // a label of text is as tall as its font, which grows with the font size
    std::function<void(QPainter&, const QRectF&, const QColor&)> paint;
  };
  struct Props {
    ControlAlignment alignment = ControlAlignment::leading;
    IconButtonLayout buttonLayout = IconButtonLayout::iconOnly;
    IconButtonStyle buttonStyle = IconButtonStyle::normal;
    double horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
    std::optional<LocalizedStringKey> description;
    bool disabled = false;
    std::optional<std::string> icon;  // a symbol name (systemIcon) or an image asset name
    bool systemIcon = true;
    std::optional<CustomView> customView;  // wins over icon
    std::optional<ZelCore::ThemedColor> iconColor;
    LocalizedStringKey title;
    std::optional<LocalizedStringKey> text;
    std::optional<QKeySequence> shortcut;
    bool isSelected = false;
    bool isHoverEnabled = true;
    bool isTipEnabled = true;
    std::function<void()> action;
  };
  static constexpr double verticalPadding = ZelCore::SpacingManager::defaultSpacing;

  explicit ZelIconButton(Props props, QWidget* parent = nullptr);
  ~ZelIconButton() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  QSize sizeHint() const override;
  bool isHovering() const { return hovering_; }
  bool showsText() const;
  // The text as drawn at the button's width: the whole label, or its start and "…".
  QString shownText() const;
  bool textLeadsIcon() const;
  bool tooltipOpen() const { return tooltip_.isOpen(); }
  QColor iconTint() const;
  QColor labelColor() const;
  QColor backgroundFill() const;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void appearanceChanged() override;

 private:
  void handleHover(bool inside);
  void showTooltip();
  void hideTooltip();
  QString label() const;
  double iconWidth() const;
  QRectF contentFrame() const;
  // The text as drawn and its width, measured once for a paint.
  std::pair<QString, double> shownTextAndWidth() const;
  // What the size depends on. Layouts ask for the size often, and measuring shapes the label's
  // text each time, so the size is measured again only when one of these changed.
  struct SizeInputs {
    double fontFactor = 1;
    FontDesign fontDesign = FontDesign::rounded;
    QString label;
    bool showsText = false;
    double iconWidth = 0;
    double iconHeight = 0;
    double horizontalPadding = 0;
    bool operator==(const SizeInputs&) const = default;
  };
  SizeInputs sizeInputs() const;
  QSize measure(const SizeInputs& inputs) const;

  Props props_;
  bool hovering_ = false;
  Platform::UI::Animated<QColor> fill_{this, Qt::transparent};
  Platform::UI::HoverTracker* hover_;
  Platform::UI::PanelHandle tooltip_;
  std::vector<Platform::TaskHandle<void>> delays_;
  QShortcut* shortcut_ = nullptr;
  mutable std::optional<std::pair<SizeInputs, QSize>> measured_;
};

}  // namespace Vorna
