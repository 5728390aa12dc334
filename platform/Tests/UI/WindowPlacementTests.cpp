#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/WindowPlacement.hpp"

using Platform::UI::Testing::harness;
namespace WindowPlacement = Platform::UI::WindowPlacement;

// A window opens centred on the one it belongs to, or on the screen when alone, and never reaches
// past the screen's edges.
TEST(WindowPlacement, CentresOnTheOwnerOrTheScreenAndStaysOnIt) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  owner.resize(400, 300);
  owner.move(area.topLeft() + QPoint(100, 80));
  harness().show(owner, QSize(400, 300));
  owner.move(area.topLeft() + QPoint(100, 80));
  harness().flush();

  struct Row {
    const char* name;
    QSize size;
    bool owned;
    QPoint ownerAt;  // from the area's top left
    QPoint centre;   // wanted centre, from the area's top left; none: the area's centre
    bool areaCentre;
  };
  const Row rows[] = {
      {"a small window on its owner", {200, 100}, true, {100, 80}, {0, 0}, false},
      {"alone, on the screen", {200, 100}, false, {100, 80}, {0, 0}, true},
      {"pushed back inside at the top left", {600, 500}, true, {0, 0}, {300, 250}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    owner.move(area.topLeft() + row.ownerAt);
    harness().flush();
    QWidget window;
    window.resize(row.size);
    WindowPlacement::centre(window, row.owned ? &owner : nullptr);
    const QRect placed(window.pos(), row.size);
    const QPoint wanted = row.areaCentre ? area.center()
                          : row.centre.isNull() ? owner.frameGeometry().center()
                                                : area.topLeft() + row.centre;
    EXPECT_LE((placed.center() - wanted).manhattanLength(), 2)
        << "at " << placed.x() << "," << placed.y() << ", wanted the centre at " << wanted.x() << "," << wanted.y();
    EXPECT_TRUE(area.contains(placed)) << "kept whole on the screen";
  }
}
