#include "app/Sources/Settings/SettingsWindow.hpp"

#include <QPainter>

#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

SettingsWindow::SettingsWindow(QWidget* parent) : ControlWidget(parent) {
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("Settings"));
  setFixedSize(width, height);
}

void SettingsWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(ZelCore::DesignColor::background()));
}

}  // namespace Vorna
