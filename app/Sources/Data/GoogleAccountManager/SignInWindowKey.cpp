/*
 * Picks the window to return to after a browser sign-in and hands back a closure that shows,
 * raises and activates it.
 */
#include "app/Sources/Data/GoogleAccountManager/SignInWindowKey.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace Vorna {

SignInWindowKey::Value SignInWindowKey::liveValue() {
  return []() -> std::optional<Raise> {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    QPointer<QWidget> window = QApplication::activeWindow();
    if (window == nullptr) {
      const auto windows = QApplication::topLevelWidgets();
      for (QWidget* candidate : windows) {
        if (qobject_cast<QMainWindow*>(candidate) != nullptr) {
          window = candidate;
          break;
        }
      }
    }
    if (window == nullptr) return std::nullopt;
    return [window] {
      // QPointer turns null when its window is destroyed, so a sign-in that outlives the window
      // raises nothing.
      if (window == nullptr) return;
      window->show();
      window->raise();
      window->activateWindow();
    };
  };
}

}  // namespace Vorna
