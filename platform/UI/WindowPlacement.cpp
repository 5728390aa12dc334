/*
 * Places a window by choosing a screen, centring the frame's rectangle, and then pushing it back
 * inside the available area.
 */
#include "platform/UI/WindowPlacement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Platform::UI::WindowPlacement {

void centre(QWidget& window, const QWidget* over) {
  const QWidget* anchor = over != nullptr ? over->window() : nullptr;
  QScreen* screen = anchor != nullptr ? anchor->screen() : window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
  // Before the first showing the frame is not known yet: its size is then the window's own.
  const QSize size = window.isVisible() ? window.frameGeometry().size() : window.size();
  QRect placed(QPoint(), size);
  placed.moveCenter(anchor != nullptr ? anchor->frameGeometry().center() : area.center());
  if (area.isValid()) {
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 999, a window 400
    // wide starts at 600 at most. The inner max keeps clamp's bounds in order when the window is
    // larger.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height() + 1)));
  }
  window.move(placed.topLeft());
}

}  // namespace Platform::UI::WindowPlacement
