/*
 * Checks drawing mostly by reading pixels and path elements back: shapes, strokes, blur, shadows
 * and glows, with symbols, fonts and desktop settings in between. The blur is held to
 * `plainlyBlurred`, a plain reference that must give the very same image. The font tests depend on
 * the installed fonts, and one adds a copy of Quicksand renamed by `withFamilyName` and removes it
 * again, to see the family lookup change while the program runs. The last test sets cached shapes
 * and effects against a new place, size or paint.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Symbols.hpp"

using namespace Platform::UI;

TEST(Shapes, ContinuousCornersStayInsideTheRectAndReachAboutOneAndAHalfRadii) {
  struct Case {
    QRectF rect;
    Shapes::CornerRadii radii;
  };
  // The last case has no room for its corners, 50 + 50 on a side of 20, so the radii must shrink
  // for the path to stay inside the rect and still cover its centre.
  for (const auto& c : {Case{{0, 0, 100, 60}, Shapes::CornerRadii::all(10)},
                        Case{{5, 5, 40, 40}, {0, 30, 5, 30}},      // too large: scaled down together
                        Case{{0, 0, 20, 200}, Shapes::CornerRadii::all(50)}}) {
    SCOPED_TRACE(testing::Message() << c.rect.width() << "x" << c.rect.height());
    const QPainterPath path = Shapes::roundedRect(c.rect, c.radii);
    const QRectF bounds = path.boundingRect();
    EXPECT_GE(bounds.left(), c.rect.left() - 1e-6);
    EXPECT_LE(bounds.right(), c.rect.right() + 1e-6);
    EXPECT_GE(bounds.top(), c.rect.top() - 1e-6);
    EXPECT_LE(bounds.bottom(), c.rect.bottom() + 1e-6);
    EXPECT_TRUE(path.contains(c.rect.center()));
  }
  const QPainterPath card = Shapes::roundedRect({0, 0, 100, 60}, Shapes::CornerRadii::all(10));
  EXPECT_FALSE(card.contains(QPointF(1, 1)));                 // the corner is cut
  EXPECT_TRUE(card.contains(QPointF(16, 0.5)));
  EXPECT_NEAR(card.elementAt(0).x, 15.2866, 1e-3);            // the straight edge starts 1.53 r in
  const QPainterPath square = Shapes::roundedRect({0, 0, 100, 60}, {0, 0, 0, 0});
  EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));
}

TEST(Shapes, TrimmedStrokesDrawOnlyTheirPartOfThePath) {
  QImage image(100, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainterPath line;
  line.moveTo(0, 5);
  line.lineTo(100, 5);
  {
    QPainter p(&image);
    // The line is 100 long, so 0.25 to 0.5 paints x from 25 to 50. The samples at 10, 35 and 70
    // keep clear of both ends, where the pen's cap adds a little ink.
    Shapes::strokeTrimmed(p, line, 0.25, 0.5, QPen(Qt::black, 4));
  }
  EXPECT_EQ(qAlpha(image.pixel(10, 5)), 0);
  EXPECT_GT(qAlpha(image.pixel(35, 5)), 0);
  EXPECT_EQ(qAlpha(image.pixel(70, 5)), 0);
  EXPECT_DOUBLE_EQ(Shapes::pen({.width = 2}, Qt::black).miterLimit(), 10);
}

TEST(Effects, BlurSpreadsInkAndKeepsItsTotal) {
  QImage image(21, 21, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int y = 8; y < 13; ++y)
    for (int x = 8; x < 13; ++x) image.setPixel(x, y, qRgba(0, 0, 0, 255));
  // Radius 3 gives a box reaching 2 pixels to each side, so three rounds spread ink by at most 6:
  // the square at 8 to 12 stays within 2 to 18 and nothing leaves the image. The loss that remains
  // comes from whole-number division, hence the tolerance of 10 %.
  const QImage blurred = Effects::blurred(image, 3);
  EXPECT_GT(qAlpha(blurred.pixel(5, 10)), 0);
  EXPECT_LT(qAlpha(blurred.pixel(10, 10)), 255);
  long before = 0, after = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      before += qAlpha(image.pixel(x, y));
      after += qAlpha(blurred.pixel(x, y));
    }
  EXPECT_NEAR(static_cast<double>(after), static_cast<double>(before), before * 0.1);
}

namespace {

// The blur computed plainly: three rounds of a box pass along every row, then along every column,
// each pixel the mean of its window, the pixels beyond the edges transparent.
QImage plainlyBlurred(QImage image, double radius) {
  if (radius <= 0 || image.isNull()) return image;
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Half the width of the box. Radius 3 gives 2 and a span of 5; 0.5 would round to 0, a box that
  // blurs nothing, so 1 is the least.
  const int box = std::max(1, static_cast<int>(std::lround(radius / 1.73)));
  const int span = 2 * box + 1;
  const auto pass = [&](bool horizontal) {
    const int lines = horizontal ? image.height() : image.width();
    const int length = horizontal ? image.width() : image.height();
    for (int l = 0; l < lines; ++l) {
      // The line is copied first because the window still needs old values behind the pixel being
      // written: with `box` 2, pixel 3 reads from pixel 1 on, which has already been overwritten
      // in the image.
      std::vector<QRgb> line(static_cast<std::size_t>(length));
      for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = horizontal ? image.pixel(i, l) : image.pixel(l, i);
      const auto at = [&](int i) { return i < 0 || i >= length ? QRgb(0) : line[static_cast<std::size_t>(i)]; };
      int a = 0, r = 0, g = 0, b = 0;
      const auto add = [&](QRgb c, int sign) {
        a += sign * qAlpha(c);
        r += sign * qRed(c);
        g += sign * qGreen(c);
        b += sign * qBlue(c);
      };
      for (int i = -box; i <= box; ++i) add(at(i), 1);
      for (int i = 0; i < length; ++i) {
        // Division drops the remainder, so the tested blur has to round the same way in each pass
        // to match exactly. The divisor is the full span even near the edges, which makes ink fade
        // there.
        const QRgb mean = qRgba(r / span, g / span, b / span, a / span);
        if (horizontal) {
          image.setPixel(i, l, mean);
        } else {
          image.setPixel(l, i, mean);
        }
        // Slides the window on by one. With `box` 2 it covers -2 to 2 at pixel 0 and -1 to 3 at
        // pixel 1, so -2 leaves and 3 enters.
        add(at(i - box), -1);
        add(at(i + box + 1), 1);
      }
    }
  };
  for (int i = 0; i < 3; ++i) {
    pass(true);
    pass(false);
  }
  return image;
}

}  // namespace

TEST(Effects, BlurEqualsThePlainBoxPassesOnEveryKindOfImage) {
  const auto canvas = [](QSize size, auto paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
  };
  // The fixed seed gives the same noise in each run. The cases draw from it in list order, so a
  // noise case added in front changes the pixels of those after it.
  std::uint32_t seed = 7;
  const auto noise = [&](QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        seed = seed * 1664525 + 1013904223;
        const int a = static_cast<int>(seed >> 24);
        // A premultiplied pixel may not hold a colour above its alpha, which `% (a + 1)` and `a /
        // 2` ensure. Alpha 100 gives 300 % 101 = 98, then 50, then 700 % 101 = 94.
        image.setPixel(x, y, qRgba((a * 3) % (a + 1), a / 2, (a * 7) % (a + 1), a));
      }
    return image;
  };
  // `margin` is the clear border the blur fades into. At radius 48 the box reaches 28 and three
  // rounds reach 84, which fits in a border of 96.
  const auto card = [&](QSize size, double margin, QColor colour) {
    return canvas(size, [&](QPainter& p) {
      p.fillPath(Shapes::roundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(margin, margin, -margin, -margin),
                                     Shapes::CornerRadii::all(12)),
                 colour);
    });
  };
  QImage opaque(40, 30, QImage::Format_ARGB32_Premultiplied);
  opaque.fill(QColor(10, 200, 30));
  QImage straight(50, 40, QImage::Format_ARGB32);  // not premultiplied: converted first
  straight.fill(QColor(255, 0, 0, 100));
  QImage repeats = card({120, 90}, 20, QColor(0, 0, 0, 100));
  repeats.setPixel(60, 45, qRgba(255, 255, 255, 255));  // a row and a column that break the repeats
  struct Case {
    const char* name;
    QImage image;
    double radius;
  };
  // The radii matter for the span they give, 2 * box + 1: 221.4 makes a box of 128 and a span of
  // 257, 240 makes 139 and 279, and 40 makes a span of 47 over an image of 9 by 6.
  const std::vector<Case> cases = {
      {"a card's shadow", card({260, 200}, 96, QColor(0, 0, 0, 102)), 48},
      {"a small shadow", card({60, 50}, 12, QColor(30, 40, 50, 80)), 6},
      {"a repeated line broken", repeats, 10},
      {"a glow's ring",
       canvas({140, 100}, [](QPainter& p) {
         p.strokePath(Shapes::roundedRect({20, 20, 100, 60}, Shapes::CornerRadii::all(10)),
                      QPen(linearGradient({{0, Qt::red}, {1, Qt::blue}}, {0, 0.5}, {1, 0.5}, {20, 20, 100, 60}), 3));
       }),
       4},
      {"noise", noise({37, 29}), 5},
      {"noise, the smallest box", noise({23, 17}), 0.5},
      {"colour to the edges", opaque, 8},
      {"not premultiplied", straight, 3},
      {"a box wider than the image", noise({9, 6}), 40},
      {"a box wider than 257 pixels", noise({300, 3}), 240},
      {"a box 257 pixels wide", noise({270, 2}), 221.4},
      {"one row", noise({31, 1}), 4},
      {"one column", noise({1, 31}), 4},
      {"one pixel", noise({1, 1}), 2},
      {"transparent", canvas({30, 20}, [](QPainter&) {}), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage fast = Effects::blurred(c.image, c.radius);
    const QImage plain = plainlyBlurred(c.image, c.radius);
    ASSERT_EQ(fast.format(), plain.format());
    EXPECT_EQ(fast, plain);
  }
}

TEST(Symbols, EveryNameInTheTableHasAnImageAndUnknownNamesDrawNothing) {
  for (const auto& e : Symbols::table()) {
    SCOPED_TRACE(std::string(e.name));
    EXPECT_TRUE(QFileInfo::exists(Symbols::filePath(e.name)));
  }
  const QPixmap star = Symbols::pixmap("star.fill", {.size = 16, .color = Qt::red});
  ASSERT_FALSE(star.isNull());
  const QImage image = star.toImage();
  EXPECT_EQ(image.pixelColor(8, 8).red(), 255);  // tinted, and the filled star covers its centre
  EXPECT_TRUE(Symbols::pixmap("no.such.symbol", {}).isNull());
}

TEST(Fonts, FractionalSizesSurviveAndDesignsPickTheirFamilies) {
  const QFont big = Fonts::make(19.5, QFont::Bold);
  // `QFontInfo` reports whole pixels, so 19.5 can only be checked to within one.
  EXPECT_NEAR(QFontInfo(big).pixelSize(), 20, 1);
  EXPECT_EQ(big.weight(), QFont::Bold);
  EXPECT_NE(Fonts::family(Fonts::Design::monospaced), Fonts::family(Fonts::Design::standard));
}

namespace {

std::uint16_t readBigEndian16(const QByteArray& data, qsizetype at) {
  // Each byte passes through an unsigned type because `char` may be signed: a low byte of 0x80
  // would turn negative and set all the bits above it. Bytes 01 80 give 0x0180, which is 384.
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(data[at]) << 8) | static_cast<std::uint8_t>(data[at + 1]));
}
std::uint32_t readBigEndian32(const QByteArray& data, qsizetype at) {
  return (std::uint32_t{readBigEndian16(data, at)} << 16) | readBigEndian16(data, at + 2);
}
void writeBigEndian16(QByteArray& data, qsizetype at, std::uint16_t value) {
  data[at] = static_cast<char>(value >> 8);
  data[at + 1] = static_cast<char>(value & 0xff);
}

// A TrueType font's bytes with its family, full and PostScript names replaced by `family` (no
// longer than any of them), written over the old names in place.
QByteArray withFamilyName(QByteArray font, const std::string& family) {
  // The table count sits at byte 4, and the 16-byte directory records begin at 12 with the tag
  // first and the table's offset at 8. Offsets are used as read, so `font` must be one complete
  // font file, not a collection.
  const std::uint16_t tables = readBigEndian16(font, 4);
  for (std::uint16_t t = 0; t < tables; ++t) {
    const qsizetype record = 12 + 16 * qsizetype{t};
    if (font.mid(record, 4) != "name") continue;
    const qsizetype table = readBigEndian32(font, record + 8);
    const std::uint16_t count = readBigEndian16(font, table + 2);
    // A name's offset counts from this storage area, not from the table or the file.
    const qsizetype storage = table + readBigEndian16(font, table + 4);
    for (std::uint16_t n = 0; n < count; ++n) {
      const qsizetype name = table + 6 + 12 * qsizetype{n};
      const std::uint16_t platform = readBigEndian16(font, name);
      const std::uint16_t id = readBigEndian16(font, name + 6);
      // Besides the family, full and PostScript names, 16 and 21 are further family entries; left
      // alone, they could still give the old family in a font that has them.
      if (id != 1 && id != 4 && id != 6 && id != 16 && id != 21) continue;
      const std::uint16_t width = platform == 1 ? 1 : 2;  // Macintosh names are single bytes, the others UTF-16
      const auto length = static_cast<std::uint16_t>(family.size() * width);
      // A longer name would run over its neighbour in storage. `Nunito` needs 12 bytes in UTF-16
      // and fits over the 18 of `Quicksand`; if one name is too short, the empty result fails the
      // caller's check.
      if (length > readBigEndian16(font, name + 8)) return {};
      const qsizetype at = storage + readBigEndian16(font, name + 10);
      for (std::size_t i = 0; i < family.size(); ++i) {
        if (width == 1) {
          font[at + static_cast<qsizetype>(i)] = family[i];
        } else {
          // Widening a single byte to a UTF-16 unit is right for ASCII, so `family` must be plain
          // ASCII.
          writeBigEndian16(font, at + 2 * static_cast<qsizetype>(i), static_cast<std::uint8_t>(family[i]));
        }
      }
      writeBigEndian16(font, name + 8, length);
    }
    return font;
  }
  return {};
}

}  // namespace

// A design's family is looked up once, yet follows the fonts the application adds and removes:
// the rounded design's first choice, once a font of that family is added, and its second again
// after that font is removed.
TEST(Fonts, ADesignsFamilyFollowsTheFontsAddedAndRemoved) {
  // Holds only where Nunito is not installed; if it were, the first choice would already win and
  // adding it would show nothing.
  ASSERT_EQ(Fonts::family(Fonts::Design::rounded), QStringLiteral("Quicksand"));
  QFile file(QStringLiteral("/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray renamed = withFamilyName(file.readAll(), "Nunito");
  ASSERT_FALSE(renamed.isEmpty());
  const int added = QFontDatabase::addApplicationFontFromData(renamed);
  ASSERT_NE(added, -1);
  ASSERT_EQ(QFontDatabase::applicationFontFamilies(added), QStringList{QStringLiteral("Nunito")});
  EXPECT_EQ(Fonts::family(Fonts::Design::rounded).toStdString(), "Nunito");
  EXPECT_EQ(Fonts::make(13, QFont::Normal, Fonts::Design::rounded).families().value(0).toStdString(), "Nunito");
  EXPECT_EQ(Fonts::family(Fonts::Design::standard).toStdString(), "Inter");
  // Application fonts are registered for the whole process, so removing this one also keeps it out
  // of later tests.
  ASSERT_TRUE(QFontDatabase::removeApplicationFont(added));
  EXPECT_EQ(Fonts::family(Fonts::Design::rounded).toStdString(), "Quicksand");
}

// A rounded title in a script its family lacks (Quicksand has Latin only) is drawn in the
// standard family, so a list of Latin and Cyrillic or Greek titles keeps one size and weight, not
// whatever sans-serif the system would pick.
TEST(Fonts, AScriptTheDesignsFamilyLacksIsDrawnInTheStandardFamily) {
  // Lays the text out and lists the families that drew it. Glyph runs exist only once a line has
  // been created, and each run has one font, so text that needs a fallback gives several entries.
  const auto familiesDrawing = [](const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) families << run.rawFont().familyName();
    return families;
  };
  const QString standard = Fonts::family(Fonts::Design::standard);
  const QString rounded = Fonts::family(Fonts::Design::rounded);
  ASSERT_EQ(standard, QStringLiteral("Inter"));
  ASSERT_EQ(rounded, QStringLiteral("Quicksand"));
  struct Case {
    const char* text;
    QString family;
  };
  for (const auto& c : {Case{"Book flights", rounded}, Case{"Прочитать главу", standard},
                        Case{"Ημερολόγιο", standard}}) {
    SCOPED_TRACE(c.text);
    // The spaces between the words may come from the design's own family.
    QStringList drawing = familiesDrawing(Fonts::make(13, QFont::Normal, Fonts::Design::rounded), QString::fromUtf8(c.text));
    EXPECT_TRUE(drawing.contains(c.family)) << drawing.join(", ").toStdString();
    drawing.removeAll(rounded);
    drawing.removeAll(standard);
    EXPECT_TRUE(drawing.isEmpty()) << "drawn in " << drawing.join(", ").toStdString();
  }
}

TEST(DesktopSettings, ThePortalDecidesTheSchemeAndThePaletteFillsIn) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  dark.setColor(QPalette::WindowText, Qt::white);
  QPalette light;
  light.setColor(QPalette::Window, Qt::white);
  light.setColor(QPalette::WindowText, Qt::black);
  struct Case {
    std::optional<unsigned> portal;
    const QPalette* palette;
    ColorScheme expected;
  };
  // 1 asks for dark and 2 for light, whatever the palette says. 0 and no answer leave the choice
  // to the palette, where dark means a window darker than its text.
  for (const auto& c : {Case{1u, &light, ColorScheme::dark}, Case{2u, &dark, ColorScheme::light},
                        Case{0u, &dark, ColorScheme::dark}, Case{std::nullopt, &light, ColorScheme::light}}) {
    EXPECT_EQ(DesktopSettings::schemeFrom(c.portal, *c.palette), c.expected);
  }
  const QString gnome = QStringLiteral("org.gnome.desktop.interface");
  const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
  // The two desktops say this differently: one has a switch, the other a duration factor, where 0
  // means reduced and 0.5 does not. A key unrelated to motion gives `nullopt`, so it cannot be
  // mistaken for a plain no.
  EXPECT_EQ(DesktopSettings::reduceMotionFrom(gnome, QStringLiteral("enable-animations"), false), true);
  EXPECT_EQ(DesktopSettings::reduceMotionFrom(kde, QStringLiteral("AnimationDurationFactor"), 0.0), true);
  EXPECT_EQ(DesktopSettings::reduceMotionFrom(kde, QStringLiteral("AnimationDurationFactor"), 0.5), false);
  EXPECT_EQ(DesktopSettings::reduceMotionFrom(gnome, QStringLiteral("font-name"), QStringLiteral("x")), std::nullopt);
  // Without a session bus the shared settings still answer, from the palette.
  (void)DesktopSettings::shared().colorScheme();
}

TEST(Shapes, CachedShapesAndGlowsFollowTheirPlaceSizeAndPaint) {
  // The same size at another place is the same shape moved; another size is not served stale.
  const QPainterPath here = Shapes::roundedRect({0, 0, 60, 40}, Shapes::CornerRadii::all(8));
  const QPainterPath there = Shapes::roundedRect({30.5, 12, 60, 40}, Shapes::CornerRadii::all(8));
  EXPECT_EQ(there.boundingRect(), here.boundingRect().translated(30.5, 12));
  EXPECT_EQ(Shapes::roundedRect({0, 0, 80, 40}, Shapes::CornerRadii::all(8)).boundingRect().width(), 80);
  // Same rect and radii as `here`, only the corner style differs. A cached shape shared between
  // styles would start at about 12.2 (1.53 * 8) instead of 8.
  EXPECT_EQ(Shapes::roundedRect({0, 0, 60, 40}, Shapes::CornerRadii::all(8), Shapes::Corners::circular).elementAt(0).x, 8);

  const auto paint = [](QPointF at, QColor colour) {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Effects::shadow(p, Shapes::roundedRect(QRectF(at, QSizeF(40, 30)), Shapes::CornerRadii::all(6)), colour, 6, {0, 2});
    return image;
  };
  const QImage left = paint({20, 20}, Qt::red);
  const QImage right = paint({120, 20}, Qt::red);  // served from the cache, drawn at its own place
  // The two cards stand 100 apart, so the halves match only if the shadow moved along with its
  // card.
  EXPECT_EQ(left.copy(0, 0, 100, 100), right.copy(100, 0, 100, 100));
  EXPECT_EQ(qAlpha(right.pixel(50, 40)), 0);
  const QImage blue = paint({20, 20}, Qt::blue);  // another colour is blurred afresh
  // The card's centre is (40, 35) and its shadow is offset by 2, so this is the middle of the
  // shadow; red here would mean the earlier one was reused.
  EXPECT_GT(qBlue(blue.pixel(40, 37)), 0);
  EXPECT_EQ(qRed(blue.pixel(40, 37)), 0);

  // A gradient is placed in the painter's coordinates: the same shape elsewhere shows another part.
  const QBrush gradient = linearGradient({{0, Qt::red}, {1, Qt::blue}}, {0, 0.5}, {1, 0.5}, QRectF(0, 0, 200, 100));
  const auto glow = [&](QPointF at) {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Effects::glowStroke(p, Shapes::roundedRect(QRectF(at, QSizeF(40, 30)), Shapes::CornerRadii::all(6)), gradient, 2, 4);
    return image;
  };
  const QImage a = glow({20, 20});
  const QImage b = glow({140, 20});
  // Both samples sit on a side edge of their shape at mid height. x = 20 is a tenth of the way
  // along the 200-wide gradient, so mostly red, and x = 180 nine tenths, so mostly blue. A glow
  // reused from the first place would still be mostly red at the second.
  EXPECT_GT(qRed(a.pixel(20, 35)), qBlue(a.pixel(20, 35)));
  EXPECT_GT(qBlue(b.pixel(180, 35)), qRed(b.pixel(180, 35)));
}
