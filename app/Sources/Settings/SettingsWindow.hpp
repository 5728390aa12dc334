#pragma once

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/Account/ProfileFeature.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsFeature.hpp"
#include "platform/Feature/Store.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class ConnectionsSettingsView;
class ProfileView;
class ZelButton;

// The settings window: one at a time, 800 × 500, not resizable. It opens on the profile; a row of
// two buttons at the top switches between the profile and the calendar connections. Each page's
// store lives as long as the window.
class SettingsWindow final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr int width = 800;
  static constexpr int height = 500;
  enum class Page { profile, calendarIntegrations };

  explicit SettingsWindow(QWidget* parent = nullptr);
  ~SettingsWindow() override;

  ProfileView* profile() const { return profile_; }
  ConnectionsSettingsView* connections() const { return connections_; }
  ZelButton* profileButton() const { return profileButton_; }
  ZelButton* connectionsButton() const { return connectionsButton_; }
  Page page() const { return page_; }
  void showPage(Page page);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Platform::Store<ProfileFeature> profileStore_;
  Platform::Store<ConnectionsSettingsFeature> connectionsStore_;
  ProfileView* profile_ = nullptr;
  ConnectionsSettingsView* connections_ = nullptr;
  ZelButton* profileButton_ = nullptr;
  ZelButton* connectionsButton_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Page page_ = Page::profile;
};

}  // namespace Vorna
