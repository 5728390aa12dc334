#include "app/Sources/Settings/SettingsWindow.hpp"

#include <QPainter>

#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

SettingsWindow::SettingsWindow(QWidget* parent)
    : ControlWidget(parent),
      connectionsStore_(Platform::makeStore<ConnectionsSettingsFeature>(ConnectionsSettingsFeature::State{})) {
  using namespace UI::Build;
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("Settings"));
  setFixedSize(width, height);
  UI::Box::make(this, vstack({.spacing = 0}, control(connections_, ConnectionsSettingsView::Props{.store = connectionsStore_})
                                                 .align(UI::Alignment::fill)
                                                 .maxSize(UI::infinity, UI::infinity)));
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(ZelCore::DesignColor::background()));
}

}  // namespace Vorna
