/*
 * Composes a heading, a keyed list of cards and an overlay panel in one window and renders them to
 * an image, so that layout, painting and overlay placement run together. The cards and the panel
 * paint themselves with the shape, symbol, font and effect helpers. The panel is anchored to a row
 * of the list, so the list is filled and the window shown before it is presented, and the
 * animations are settled before sizes and pixels are read.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPainter>

#include <cstdlib>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/StackLayout.hpp"
#include "platform/UI/Symbols.hpp"

using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

// A task-like row: a squircle card, a check symbol, a title and a bordered corner tag.
class Card final : public QWidget {
 public:
  // The id is the key by which the test later asks the list for a row.
  struct Item {
    std::string id;
    QString title;
    bool done;
  };
  // The title is drawn by hand, so the accessible name is what exposes it outside the painting.
  explicit Card(const Item& item) : item_(item) { setAccessibleName(item.title); }
  QSize sizeHint() const override { return {260, 36}; }
  // A repaint is enough: the size hint is fixed and does not depend on the item.
  void set(const Item& item) {
    item_ = item;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 keeps the border and its antialiased edge inside the widget, where they are
    // not clipped.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.fillPath(Shapes::roundedRect(r, Shapes::CornerRadii::all(10)), QColor(240, 240, 245));
    Shapes::strokeBorder(p, r, Shapes::CornerRadii::all(10), {.width = 1}, QColor(200, 200, 210));
    Symbols::draw(p, item_.done ? "checkmark.circle.fill" : "checkmark.circle", QRectF(10, 9, 18, 18),
                  {.size = 18, .color = item_.done ? QColor(60, 120, 240) : QColor(150, 150, 150)});
    p.setFont(Fonts::make(13, QFont::Medium));
    p.setPen(Qt::black);
    // The text starts after the check symbol, which ends at 28. At a width of 260 it has the space
    // from 36 to 216, and the star begins at 230.
    p.drawText(QRectF(36, 0, width() - 80, height()), Qt::AlignVCenter, item_.title);
    Symbols::draw(p, "star.fill", QRectF(width() - 30, 9, 18, 18), {.size = 16, .color = QColor(240, 180, 20)});
  }

 private:
  Item item_;
};

class Panel final : public QWidget {
 public:
  QSize sizeHint() const override { return {160, 70}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin of 4 leaves room inside the widget for the shadow around the path.
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    const QPainterPath path = Shapes::roundedRect(r, Shapes::CornerRadii::all(12));
    // The shadow goes first, so the white fill covers the part of it that lies under the panel.
    Effects::shadow(p, path, QColor(0, 0, 0, 80), 3, {0, 1});
    p.fillPath(path, Qt::white);
    // At the hinted size r is 152 by 62, which makes this band 136 by 20. The outline below it is
    // 14 high and starts 12 under the band.
    p.fillPath(Shapes::roundedRect(r.adjusted(8, 8, -8, -34), {6, 6, 0, 0}, Shapes::Corners::circular),
               linearGradient({{0, QColor(255, 120, 80)}, {1, QColor(120, 80, 255)}}, {0, 0.5}, {1, 0.5}, r));
    Shapes::strokeTrimmed(p, Shapes::roundedRect(r.adjusted(8, 40, -8, -8), Shapes::CornerRadii::all(4)), 0, 0.6,
                          QPen(QColor(60, 120, 240), 2));
  }
};

}  // namespace

TEST(Snapshots, ComposedListAndPanelRenderAndAreWrittenWhenAsked) {
  QWidget window;
  window.setAutoFillBackground(true);
  window.setPalette(QPalette(Qt::white));
  auto* column = new StackLayout(StackLayout::Kind::vertical, {.spacing = 12, .alignment = Alignment::leading}, &window);
  column->setContentsMargins(16, 16, 16, 16);
  auto* heading = new QLabel(QStringLiteral("Today"));
  heading->setFont(Fonts::make(19.5, QFont::Bold));
  auto* list = new KeyedList<Card::Item, Card>({.spacing = 6});
  // Set before apply, which needs it to build the cards.
  list->makeRow = [](const Card::Item& i) { return new Card(i); };
  column->add(heading);
  column->add(list, {.maxWidth = infinity});
  column->addSpacer(0);
  list->apply(std::vector<Card::Item>{{"1", QStringLiteral("Water the plants"), true},
                                      {"2", QStringLiteral("Write the quarterly report"), false},
                                      {"3", QStringLiteral("Call the bank"), false}},
              Transaction::none());
  harness().show(window, {300, 260});
  const PanelHandle panel = OverlayHost::of(window).present(std::make_unique<Panel>(),
                                                            {.anchor = {list->row("2"), Placement::bottom, 4}});
  harness().settle();
  ASSERT_TRUE(panel.isOpen());
  EXPECT_EQ(Testing::Harness::find(window, QStringLiteral("Call the bank")).height(), 36);

  const QImage image = window.grab().toImage();
  // (20, 70) lies past the margin of 16 and below the heading, while (2, 2) is bare margin.
  // Comparing the two avoids fixing an exact colour.
  EXPECT_NE(image.pixelColor(20, 70), image.pixelColor(2, 2));  // the first card is painted
  const QString path = harness().snapshot(window, "ui-composed");
  // Any value of the variable counts, even an empty one, since the test is just for its presence.
  if (std::getenv("VORNA_SNAPSHOTS") != nullptr) {
    EXPECT_TRUE(QFileInfo::exists(path));
  }
}
