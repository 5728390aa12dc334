#pragma once

// Every native window made on the screen's own visual takes the screen's default colormap, as the
// desktop's other windows do, instead of the private colormap the toolkit makes for that visual.
// The pixels drawn are the same either way, but a reader of the screen that follows colormaps
// (xwd -root, xmag) reads a window sharing a private colormap with a window below it as black.
// Only on X11; elsewhere it does nothing.

#include <QObject>

class QCoreApplication;
class QWindow;

namespace Platform::UI {

class ScreenColormap final : public QObject {
  Q_OBJECT
 public:
  // Follows the windows of `app` as they are made, and mends those made already; made after the
  // application object and gone before it.
  explicit ScreenColormap(QCoreApplication& app);

  // Gives `window`'s native window the default colormap of its screen when it is on that screen's
  // visual and has a native window.
  static void apply(const QWindow& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace Platform::UI
