#pragma once

#include <array>
#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/SettingsFeature.hpp"
#include "app/Sources/Settings/SettingsPage.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class ProfileCardView;
class ServiceSettingsView;
class SettingsSidebarButton;

// The settings window's content: the 280-wide sidebar of pages and, beside it, the selected page
// in a vertical scroll view, built afresh at each selection. Up and Down move the selection.
class SettingsView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double sidebarWidth = 280;
  struct Props {
    Platform::Store<SettingsFeature> store;
    SettingsPage selectedPage = SettingsPage::profile;
    // Told of every change of page, so the window can reopen on it.
    std::function<void(SettingsPage)> onPageChanged;
  };
  explicit SettingsView(Props props, QWidget* parent = nullptr);
  ~SettingsView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  SettingsPage selectedPage() const { return selected_; }
  void select(SettingsPage page, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const std::array<SettingsSidebarButton*, 8>& sidebarButtons() const { return buttons_; }
  // The selected page's widget (inside its scroll view).
  QWidget* pageWidget() const;
  // The "Service Settings" under the selected page, if it has any.
  ServiceSettingsView* serviceSettings() const;
  // The sidebar, which takes the focus before the page.
  QWidget* sidebar() const { return sidebar_; }
  // The user's card at the foot of the sidebar.
  ProfileCardView* profileCard() const { return profileCard_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<QWidget> makePage(SettingsPage page);
  void render(const Platform::UI::Transaction& tx);

  Props props_;
  SettingsPage selected_;
  std::array<SettingsSidebarButton*, 8> buttons_{};
  QWidget* sidebar_ = nullptr;
  ProfileCardView* profileCard_ = nullptr;
  Platform::UI::Slot<SettingsPage> page_{*this, Platform::UI::Transition::identity()};
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
