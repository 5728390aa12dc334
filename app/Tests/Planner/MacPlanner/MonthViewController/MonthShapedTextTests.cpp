#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellFonts.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthShapedText.hpp"

using namespace Vorna;

namespace {

using Face = MonthShapedText::Face;

const QFont& fontOf(const MonthDayCellFonts& fonts, Face face) {
  switch (face) {
    case Face::day: return fonts.day;
    case Face::today: return fonts.today;
    case Face::row: return fonts.row;
    case Face::struckRow: return fonts.struckRow;
    case Face::footer: return fonts.footer;
  }
  return fonts.row;
}

// A line drawn on a cell's background in its label colour, as a cell draws it.
QImage line(ZelCore::Appearance appearance, const QFont& font, const std::function<void(QPainter&)>& draw) {
  QImage image(220, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(DesignNSColor::secondaryBackground(appearance));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(font);
  p.setPen(DesignNSColor::label(appearance));
  draw(p);
  return image;
}

// The shaped line gives the pixels, the shown text and the advance of the plain way: the text
// elided by the font's metrics, then drawn by the painter.
TEST(MonthShapedText, DrawsWhatThePainterDrawsOfTheElidedText) {
  const MonthDayCellFonts& fonts = MonthDayCellFonts::shared();
  struct Title {
    const char* what;
    QString text;
    bool latin;  // drawn from its glyphs, never plainly
  };
  const std::vector<Title> titles{
      {"short", "Standup", true},
      {"long", "Quarterly planning review with the whole product team", true},
      {"accents and ligatures", QString::fromUtf8("Caf\u00e9 office affine d\u00e9j\u00e0 vu"), true},
      {"right to left", QString::fromUtf8("\u05e2\u05d3\u05db\u05d5\u05df \u05e9\u05d1\u05d5\u05e2\u05d9"), false},
      {"mixed directions", QString::fromUtf8("Review \u05e2\u05d3\u05db\u05d5\u05df notes"), false},
      {"CJK", QString::fromUtf8("\u9031\u6b21\u30df\u30fc\u30c6\u30a3\u30f3\u30b0\u306e\u6e96\u5099"), false},
      {"a tab", "Call\tback", false},
      {"empty", "", false},
  };
  const double unbounded = MonthShapedText::unbounded;
  int shapedOnce = 0;
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    for (const Face face : {Face::row, Face::struckRow, Face::day, Face::footer}) {
      const QFont& font = fontOf(fonts, face);
      const QFontMetricsF metrics(font);
      const QRawFont raw = QRawFont::fromFont(font);
      for (const Title& title : titles) {
        for (const double room : {unbounded, 96.3, 31.5}) {
          SCOPED_TRACE(testing::Message() << title.what << ", face " << static_cast<int>(face) << ", room " << room
                                          << (appearance == ZelCore::Appearance::dark ? ", dark" : ", light"));
          const MonthShapedText s = MonthShapedText::shape(title.text, face, room, font, metrics, raw);
          const QString elided = room == unbounded ? title.text : metrics.elidedText(title.text, Qt::ElideRight, room);
          EXPECT_EQ(s.shown, elided);
          EXPECT_DOUBLE_EQ(s.advance, metrics.horizontalAdvance(elided));
          EXPECT_TRUE(s.shapes(title.text, face, room));
          EXPECT_FALSE(s.shapes(title.text + "!", face, room));
          if (title.latin) EXPECT_EQ(s.plain, face == Face::struckRow) << "a struck line is drawn plainly";
          shapedOnce += s.plain ? 0 : 1;
          const QPointF origin(4.3, 16.6);  // off the pixel grid, as a cell's rows are
          const QImage shaped = line(appearance, font, [&](QPainter& p) { s.draw(p, origin, raw); });
          const QImage plain = line(appearance, font, [&](QPainter& p) { p.drawText(origin, elided); });
          EXPECT_TRUE(shaped == plain);
        }
      }
    }
  }
  EXPECT_GT(shapedOnce, 0);
}

// A title laid out ahead on another thread, in that thread's copy of the font, shapes as the
// plain way does: the same shown text, advance, glyphs and pixels, whether it fits its room, is
// cut to it or is not laid out at all (a font that does not draw it in one run, a struck face).
TEST(MonthShapedText, ATitleLaidOutAheadOnAnotherThreadShapesAsThePlainWay) {
  const MonthDayCellFonts& fonts = MonthDayCellFonts::shared();
  const std::vector<QString> titles{"Standup", "Quarterly planning review with the whole product team",
                                    QString::fromUtf8("Caf\u00e9 office affine d\u00e9j\u00e0 vu"),
                                    QString::fromUtf8("\u9031\u6b21\u30df\u30fc\u30c6\u30a3\u30f3\u30b0"),
                                    QString::fromUtf8("\u05e2\u05d3\u05db\u05d5\u05df notes"), "Call\tback", "W", ""};
  const auto wholes = [&](Face face) {
    std::vector<std::optional<MonthShapedText::Whole>> out;
    std::thread([&] {
      const QFont& font = fontOf(MonthDayCellFonts::onThisThread(), face);
      const QRawFont raw = QRawFont::fromFont(font);
      for (const QString& title : titles) out.push_back(MonthShapedText::layOutWhole(title, font, raw));
    }).join();
    return out;
  };
  int laidOut = 0;
  for (const Face face : {Face::row, Face::struckRow}) {
    const QFont& font = fontOf(fonts, face);
    const QFontMetricsF metrics(font);
    const QRawFont raw = QRawFont::fromFont(font);
    const auto ahead = wholes(face);
    for (std::size_t i = 0; i < titles.size(); ++i) {
      for (const double room : {MonthShapedText::unbounded, 96.3, 31.5, 0.0}) {
        SCOPED_TRACE(testing::Message() << titles[i].toStdString() << ", face " << static_cast<int>(face) << ", room "
                                        << room);
        const MonthShapedText plain = MonthShapedText::shape(titles[i], face, room, font, metrics, raw);
        const MonthShapedText taken =
            MonthShapedText::shape(titles[i], face, room, font, metrics, raw, ahead[i] ? &*ahead[i] : nullptr);
        laidOut += ahead[i] ? 1 : 0;
        EXPECT_EQ(taken.shown, plain.shown);
        EXPECT_EQ(taken.advance, plain.advance);
        EXPECT_EQ(taken.plain, plain.plain);
        EXPECT_EQ(taken.glyphs, plain.glyphs);
        EXPECT_EQ(taken.positions, plain.positions);
        const QPointF origin(4.3, 16.6);
        EXPECT_TRUE(line(ZelCore::Appearance::light, font, [&](QPainter& p) { taken.draw(p, origin, raw); }) ==
                    line(ZelCore::Appearance::light, font, [&](QPainter& p) { plain.draw(p, origin, raw); }));
      }
    }
  }
  EXPECT_GT(laidOut, 0);
}

}  // namespace
