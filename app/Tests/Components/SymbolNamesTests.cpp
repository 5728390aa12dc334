#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>

#include "app/Sources/Components/WarningView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/UI/Symbols.hpp"

namespace {

using Vorna::WarningType;
using Vorna::WarningView;
namespace Symbols = Platform::UI::Symbols;

// The share of the square's pixels that the symbol covers.
double coverage(std::string_view name) {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    Symbols::draw(painter, name, QRectF(0, 0, 32, 32), {.size = 32, .color = Qt::black});
  }
  int covered = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y).alpha() > 0) ++covered;
    }
  }
  return static_cast<double>(covered) / (image.width() * image.height());
}

TEST(SymbolNames, EveryNameTheScreensUseDrawsAnImage) {
  struct Row {
    std::string screen;
    std::string name;
  };
  const Row rows[] = {
      {"welcome page: Get Started", "arrow.forward"},
      {"notification preferences: selector", "clock.badge"},
      {"notification preferences: at start of event", "clock.badge"},
      {"notification preferences: 5 minutes before", "5.arrow.trianglehead.counterclockwise"},
      {"notification preferences: 10 minutes before", "10.arrow.trianglehead.counterclockwise"},
      {"notification preferences: 15 minutes before", "15.arrow.trianglehead.counterclockwise"},
      {"picker row: selected", "checkmark"},
      {"alert button: return hint", "return"},
      {"date picker: previous month", "chevron.backward"},
      {"date picker: next month", "chevron.forward"},
      {"calendar picker: calendar colour", "circle.fill"},
      {"warning banner: info", std::string(WarningView::symbolName(WarningType::info))},
      {"warning banner: warning", std::string(WarningView::symbolName(WarningType::warning))},
      {"warning banner: error", std::string(WarningView::symbolName(WarningType::error))},
      {"warning banner: success", std::string(WarningView::symbolName(WarningType::success))},
      {"warning banner: streak", std::string(WarningView::symbolName(WarningType::streak))},
      {"response selector: yes", "checkmark.circle.fill"},
      {"response selector: no", "xmark.circle.fill"},
      {"response selector: maybe", "questionmark.circle.fill"},
      {"scope dialog: this event", "calendar"},
      {"scope dialog: this and following events", "calendar.badge.clock"},
      {"scope dialog: all events", "calendar.badge.exclamationmark"},
      {"sync indicator: done", "checkmark"},
      {"sidebar: Search", "magnifyingglass"},
      {"sidebar: New Features", "sparkles"},
      {"sidebar: App Settings", "gearshape.fill"},
      {"tray: New Task", "plus"},
      {"project tray: New Section", "plus.diamond"},
      {"highlight editor: Move Tasks", "arrow.up.folder.fill"},
      {"highlight editor: Delete Tasks", "xmark.bin.fill"},
      {"collapsed event bar: expand", "chevron.up"},
      {"collapsed event bar: close", "xmark"},
      {"event editor place: collapse", "chevron.down"},
      {"project editor: Color", "camera.filters"},
      {"project editor: Mark as Active", "arrow.uturn.backward.circle"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.screen + " (" + row.name + ")");
    ASSERT_TRUE(Symbols::lookup(row.name).has_value());
    EXPECT_FALSE(Symbols::pixmap(row.name, {.size = 16}).isNull());
    EXPECT_GT(coverage(row.name), 0.02);
  }
  // What a name missing from the table would show instead.
  EXPECT_FALSE(Symbols::lookup("no.such.symbol").has_value());
  EXPECT_EQ(coverage("no.such.symbol"), 0.0);
}

// The directional chevrons point the other way in a right-to-left layout; other symbols do not.
TEST(SymbolNames, DirectionalChevronsMirrorInRightToLeftLayouts) {
  const auto drawn = [](std::string_view name, Qt::LayoutDirection direction) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    Symbols::draw(painter, name, QRectF(0, 0, 32, 32), {.size = 32, .color = Qt::black});
    painter.end();
    return image;
  };
  EXPECT_NE(drawn("chevron.backward", Qt::LeftToRight), drawn("chevron.backward", Qt::RightToLeft));
  EXPECT_EQ(drawn("chevron.backward", Qt::LeftToRight), drawn("chevron.left", Qt::LeftToRight));
  EXPECT_EQ(drawn("chevron.backward", Qt::RightToLeft), drawn("chevron.left", Qt::LeftToRight).mirrored(true, false));
  EXPECT_EQ(drawn("chevron.forward", Qt::RightToLeft), drawn("chevron.right", Qt::LeftToRight).mirrored(true, false));
  EXPECT_EQ(drawn("chevron.left", Qt::RightToLeft), drawn("chevron.left", Qt::LeftToRight));
}

}  // namespace
