#pragma once

#include <functional>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Settings/SettingsPage.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

// A row of the settings sidebar: the page's symbol on its coloured tile and its title, filled
// gray when selected and with the half border colour while hovered.
class SettingsSidebarButton final : public PaintedButton {
  Q_OBJECT
 public:
  static constexpr double tileIcon = 16, tilePadding = 6, cornerRadius = ZelCore::Radius::control, verticalPadding = ZelCore::SpacingManager::defaultSpacing, selectedOpacity = 0.25;
  struct Props {
    SettingsPage page = SettingsPage::profile;
    bool isSelected = false;
    std::function<void()> action;
  };
  explicit SettingsSidebarButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  bool isHovering() const { return hovering_; }
  // The fill behind the row now (transparent when none).
  QColor fillColor() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Props props_;
  bool hovering_ = false;
};

}  // namespace Vorna
