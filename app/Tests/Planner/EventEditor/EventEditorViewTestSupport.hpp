#pragma once

// A window for the editor's components in the offscreen tests: the editor's background in the
// chosen appearance, the component laid out in it, snapshots written beside the test program
// unless VORNA_SNAPSHOTS names a folder.

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna::Testing {

struct EditorStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  };
  Window window;

  explicit EditorStage(ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    if (const char* set = std::getenv("VORNA_SNAPSHOTS"); set == nullptr || *set == '\0') {
      qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/event-editor").toLocal8Bit());
    }
    loadEnglishStrings();
    Theme::setAppearance(window, appearance);
    new QVBoxLayout(&window);
    window.layout()->setContentsMargins(12, 12, 12, 12);
  }

  // Places the component (owned by the window) and shows the window.
  template <class W>
  W& place(std::unique_ptr<W> widget, QSize size = {420, 200}) {
    W& placed = *widget;
    static_cast<QVBoxLayout*>(window.layout())->addWidget(widget.release());
    static_cast<QVBoxLayout*>(window.layout())->addStretch();
    harness().show(window, size);
    return placed;
  }

  static const char* name(ZelCore::Appearance appearance) {
    return appearance == ZelCore::Appearance::light ? "light" : "dark";
  }
};

}  // namespace Vorna::Testing
