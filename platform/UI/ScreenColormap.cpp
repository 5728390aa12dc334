/*
 * Watches the application's events for newly created native window surfaces and points each
 * matching X11 window at its screen's default colormap. The constructor installs the filter and
 * then passes over the windows that exist already; both paths end in apply(), which keeps no state
 * and may run again on the same window.
 */
#include "platform/UI/ScreenColormap.hpp"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Platform::UI {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb replies are allocated with malloc and belong to the caller, hence std::free; a null reply
// stays null and is not freed.
template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

}  // namespace

ScreenColormap::ScreenColormap(QCoreApplication& app) {
  app.installEventFilter(this);
  for (const QWindow* window : QGuiApplication::allWindows()) apply(*window);
}

void ScreenColormap::apply(const QWindow& window) {
  // Only the X11 platform's windows: the offscreen platform offers the same interface without a
  // connection.
  if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb") || window.handle() == nullptr) return;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  // winId() would create a native window where none exists, so the handle test above has to come
  // first.
  const auto id = static_cast<xcb_window_t>(window.winId());
  const auto attributes =
      owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
  const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  // A failed request, as for a window already destroyed, gives a null reply and leaves the window
  // alone.
  if (!attributes || !geometry) return;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0; xcb_screen_next(&it)) {
    const xcb_screen_t& screen = *it.data;
    if (screen.root != geometry->root) continue;
    // X requires a window's colormap to be of the window's own visual, so a window on another
    // visual keeps the one it has.
    if (attributes->visual == screen.root_visual && attributes->colormap != screen.default_colormap) {
      const std::uint32_t colormap = screen.default_colormap;
      xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
      // xcb only buffers the request; the flush sends it now.
      xcb_flush(connection);
    }
    return;
  }
}

bool ScreenColormap::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::PlatformSurface &&
      static_cast<const QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
    if (const auto* window = qobject_cast<const QWindow*>(watched)) apply(*window);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Platform::UI
