#pragma once

// A settings-style row: an optional coloured icon (hidden while the text scale is above 1.6), the
// title (or a dimmed placeholder while the title is empty), an optional trailing navigation
// indicator, and an optional hairline divider under the text part (not under the icon). The row
// only displays; its whole rectangle takes the owner's clicks.

#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

class ListRow final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string color;  // the icon's colour, as hex
    std::optional<std::string> description;  // carried with the row, not shown
    std::optional<std::string> icon;
    std::optional<std::string> navigatorIndicator;  // an image name
    bool showDivider = false;
    std::string title;
    std::optional<std::string> titlePlaceholder;
  };
  static constexpr double spacing = ZelCore::SpacingManager::medium, iconPadding = 4, textPadding = 18, maxIconFactor = 1.6;

  explicit ListRow(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  bool showsIcon() const;
  // The text shown in the title's place, and whether it is the dimmed placeholder.
  QString shownTitle() const;
  bool showsPlaceholder() const;
  QColor titleColor() const;
  QRectF iconFrame() const;    // padded; empty without an icon
  QRectF textFrame() const;    // the padded text part
  QRectF dividerFrame() const;  // empty without a divider

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void textScaleChanged() override;

 private:
  QFont titleFont() const;
  Props props_;
};

}  // namespace Vorna
