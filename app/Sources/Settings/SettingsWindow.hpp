#pragma once

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsFeature.hpp"
#include "platform/Feature/Store.hpp"

namespace Vorna {

class ConnectionsSettingsView;

// The settings window: one at a time, 800 × 500, not resizable. For now it holds one page, the
// calendar connections, whose store lives as long as the window.
class SettingsWindow final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr int width = 800;
  static constexpr int height = 500;

  explicit SettingsWindow(QWidget* parent = nullptr);
  ~SettingsWindow() override;

  ConnectionsSettingsView* connections() const { return connections_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Platform::Store<ConnectionsSettingsFeature> connectionsStore_;
  ConnectionsSettingsView* connections_ = nullptr;
};

}  // namespace Vorna
