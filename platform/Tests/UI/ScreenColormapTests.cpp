#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/ScreenColormap.hpp"

namespace Platform::UI {
namespace {

using Testing::harness;

xcb_connection_t* connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

std::optional<xcb_colormap_t> colormapOf(const QWindow& window) {
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
      xcb_get_window_attributes_reply(connection(),
                                      xcb_get_window_attributes(connection(), static_cast<xcb_window_t>(window.winId())),
                                      nullptr),
      &std::free);
  if (!reply) return std::nullopt;
  return reply->colormap;
}

// Two overlapping top-level windows, one made before the program follows its windows and one
// after: each takes the screen's own colormap, so a reader of the screen that follows colormaps
// reads the upper one as drawn (with the toolkit's private colormap it read black).
TEST(ScreenColormap, OnADisplayOverlappingWindowsTakeTheScreensDefaultColormap) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X11 display";
  harness();
  QWidget below;
  below.setGeometry(100, 100, 600, 400);
  below.show();
  const ScreenColormap colormap(*QCoreApplication::instance());
  QWidget above;
  above.setGeometry(250, 200, 300, 200);
  above.show();
  ASSERT_TRUE(below.windowHandle() && above.windowHandle());
  const xcb_colormap_t screenDefault = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->default_colormap;
  EXPECT_EQ(colormapOf(*below.windowHandle()), screenDefault) << "the window made before";
  EXPECT_EQ(colormapOf(*above.windowHandle()), screenDefault) << "the window made after";
}

// Off X11 (the offscreen platform offers the X11 interface without a connection) windows are made
// and shown as ever, and nothing is asked of a connection there is not.
TEST(ScreenColormap, OffX11WindowsAreLeftAsTheyAre) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) GTEST_SKIP() << "for the other platforms";
  harness();
  QWidget before;
  before.show();
  const ScreenColormap colormap(*QCoreApplication::instance());
  QWidget after;
  after.show();
  EXPECT_TRUE(before.windowHandle() && after.windowHandle());
}

}  // namespace
}  // namespace Platform::UI
