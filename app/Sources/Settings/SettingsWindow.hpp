#pragma once

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Vorna {

// The settings window: one at a time, 800 × 500, not resizable. Its pages come with the settings
// screens; until then it shows the design background alone.
class SettingsWindow final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr int width = 800;
  static constexpr int height = 500;

  explicit SettingsWindow(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace Vorna
