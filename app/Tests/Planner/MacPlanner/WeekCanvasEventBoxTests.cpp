#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/Sources/Planner/MacPlanner/WeekCanvasBoxCache.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasEventBox.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasOverflowBodies.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasTextCache.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Locale.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"

namespace Vorna::Testing {
namespace {

using Box = WeekCanvasEventBox;

struct EventBox : ::testing::Test {
  Platform::Calendar cal = calendarIn("Europe/Berlin");
  TimedEventFrame frame(CalendarEvent e, double height, std::optional<Platform::Date> segmentStart = std::nullopt) {
    const Platform::Date s = segmentStart.value_or(e.start);
    const Platform::Date end = std::min(e.end, cal.startOfDay(s).addingTimeInterval(86400));
    return TimedEventFrame{std::move(e), 0, QRectF(2, 100, 210, height), s, end};
  }
  CalendarEvent at(int h0, int m0, int h1, int m1, int endDay = 10) const {
    return timed(1, "Review", wallTime(cal, 2025, 6, 10, h0, m0), wallTime(cal, 2025, 6, endDay, h1, m1));
  }
};

TEST_F(EventBox, ShowsTheTimeAndLocationOnlyOnALongEnoughTallEnoughFirstPiece) {
  struct Row {
    const char* name;
    CalendarEvent event;
    double height;
    bool secondDay;
    std::optional<QString> time;
    bool location;
  };
  CalendarEvent located = at(9, 0, 10, 0);
  located.location = " Room 4 ";
  CalendarEvent spaces = at(9, 0, 10, 0);
  spaces.location = "   ";
  CalendarEvent night = at(22, 0, 2, 0, 11);
  const Row rows[] = {
      {"thirty minutes: the title only", at(9, 0, 9, 30), 26, false, std::nullopt, false},
      {"forty-five minutes: the time under the title", at(9, 0, 9, 45), 41, false, "09:00-09:45", false},
      {"too short a box for the time", at(9, 0, 9, 45), 14, false, std::nullopt, false},
      {"with a location and room for it", located, 56, false, "09:00-10:00", true},
      {"a location of spaces shows no line", spaces, 56, false, "09:00-10:00", false},
      {"the second day of a night item: the title only", night, 116, true, std::nullopt, false},
      {"its first day shows the piece's times", night, 116, false, "22:00-00:00", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto f = frame(r.event, r.height,
                         r.secondDay ? std::optional(wallTime(cal, 2025, 6, 11)) : std::nullopt);
    const Box::Texts t = Box::layout(f, cal.timeZone());
    EXPECT_EQ(t.title.text(), "Review");
    EXPECT_EQ(t.time ? std::optional(t.time->text()) : std::nullopt, r.time);
    EXPECT_EQ(t.location.has_value(), r.location);
    if (t.location) {
      EXPECT_EQ(t.location->text(), "Room 4");
    }
  }
}

// The time line reads as an "HH:mm" date formatter writes the piece's start and end, in zones
// behind and ahead of UTC by hours, half and quarter hours, across clock changes, before 1970
// and in a zone's early local mean time (an offset of odd seconds), at whole and part minutes.
TEST_F(EventBox, TheTimeLineReadsAsTheDateFormatterWritesTheTimes) {
  const char* const zones[] = {"Europe/Berlin",      "America/St_Johns", "Asia/Kathmandu",  "Australia/Lord_Howe",
                               "Pacific/Chatham",    "America/Sao_Paulo", "Pacific/Apia",   "Europe/Amsterdam",
                               "America/Los_Angeles", "UTC"};
  const double unixStarts[] = {0,           -0.5,        -61,         59.999,        1711846799.5, 1711846800,
                               1730595600,  1730598000,  -2208988800, -2840140800.25, 1750000000,  4102444799};
  for (const char* identifier : zones) {
    const Platform::TimeZone z = zone(identifier);
    const Platform::DateFormatter formatter("HH:mm", Platform::Locale("en_US_POSIX"), z);
    for (const double unix : unixStarts) {
      const Platform::Date start = Platform::Date::fromTimeIntervalSince1970(unix);
      const Platform::Date end = start.addingTimeInterval(5430.5);
      SCOPED_TRACE(std::string(identifier) + " at " + std::to_string(unix));
      const TimedEventFrame f{timed(1, "Review", start, end), 0, QRectF(2, 100, 210, 120), start, end};
      const Box::Texts t = Box::layout(f, z);
      ASSERT_TRUE(t.time.has_value());
      EXPECT_EQ(t.time->text().toStdString(), formatter.string(start) + "-" + formatter.string(end));
    }
  }
}

TEST_F(EventBox, TitlesOfUntitledDeclinedAndTaskBoxes) {
  CalendarEvent untitled = at(9, 0, 10, 0);
  untitled.title.clear();
  const auto u = Box::layout(frame(untitled, 56), cal.timeZone());
  EXPECT_EQ(u.title.text(), "New Event");
  EXPECT_TRUE(u.placeholder);

  CalendarEvent declined = at(9, 0, 10, 0);
  declined.selfStatus = ZelCore::ResponseStatus::declined;
  EXPECT_TRUE(Box::layout(frame(declined, 56), cal.timeZone()).struck);
  declined.selfStatus = ZelCore::ResponseStatus::needsAction;
  EXPECT_FALSE(Box::layout(frame(declined, 56), cal.timeZone()).struck);
  EXPECT_TRUE(Box::isAwaiting(declined));
  declined.selfStatus = ZelCore::ResponseStatus::tentative;
  EXPECT_FALSE(Box::isAwaiting(declined) || Box::isDeclined(declined));

  CalendarEvent task = at(9, 0, 10, 0);
  task.isTask = true;
  task.isFocusTime = true;  // tasks take no symbol
  const auto t = Box::layout(frame(task, 56), cal.timeZone());
  EXPECT_EQ(t.textArea, QRectF(2 + 24, 100 + 5, 210 - 28, 56 - 8));
  EXPECT_FALSE(t.symbol);
  const auto e = Box::layout(frame(at(9, 0, 10, 0), 56), cal.timeZone());
  EXPECT_EQ(e.textArea, QRectF(2 + 12, 100 + 4, 210 - 16, 56 - 8));
}

TEST_F(EventBox, OutOfOfficeWinsOverFocusTimeAndMovesTheTitle) {
  CalendarEvent e = at(9, 0, 10, 0);
  e.isFocusTime = true;
  e.isOutOfOffice = true;
  const auto t = Box::layout(frame(e, 56), cal.timeZone());
  ASSERT_TRUE(t.symbol);
  EXPECT_EQ(*t.symbol, "xmark.octagon.fill");
  EXPECT_DOUBLE_EQ(t.titleRect.left(), t.textArea.left() + t.symbolSize + 2);
  EXPECT_GE(t.symbolSize, 10);
  EXPECT_LE(t.symbolSize, 12);
  e.isOutOfOffice = false;
  EXPECT_EQ(Box::layout(frame(e, 56), cal.timeZone()).symbol, std::optional<std::string>("target"));
}

// A task's checkbox is painted with the box's body, beneath its texts: no pixel of a task's texts
// (its title, struck or not, time and location, letters that reach left of their place among them)
// meets the checkbox or its antialiased edge, at either pixel density and in either appearance, so
// the order of the two does not show.
TEST_F(EventBox, ATasksTextsStayClearOfItsCheckbox) {
  harness();
  CalendarEvent task = at(9, 0, 10, 30);
  task.isTask = true;
  task.location = "Jupiter room";
  for (const char* title : {"jump", "Jeff's \u0192ile", "(quarterly) review", "W", "\u0134\u00ed\u0133", "y\u0301ou"}) {
    task.title = title;
    for (const bool declined : {false, true}) {
      task.selfStatus = declined ? ZelCore::ResponseStatus::declined : ZelCore::ResponseStatus::accepted;
      for (const double dpr : {1.0, 2.0}) {
        for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
          SCOPED_TRACE(testing::Message() << title << (declined ? " declined" : "") << " at " << dpr);
          TimedEventFrame f = frame(task, 81);
          f.frame.moveTopLeft(QPointF(0, 0));
          QImage marks(static_cast<int>(std::ceil(f.frame.width() * dpr)), static_cast<int>(std::ceil(f.frame.height() * dpr)),
                       QImage::Format_ARGB32_Premultiplied);
          marks.setDevicePixelRatio(dpr);
          marks.fill(Qt::transparent);
          {
            QPainter p(&marks);
            Box::paintMarks(p, f, Box::layout(f, cal.timeZone()), {}, appearance);
          }
          // The checkbox, its line's half width and a pixel of antialiasing around it.
          const QRectF check = Box::checkboxRect(f.frame).adjusted(-Box::checkboxLine, -Box::checkboxLine, Box::checkboxLine,
                                                                   Box::checkboxLine);
          const QRect pixels(QPoint(static_cast<int>(std::floor(check.left() * dpr)), static_cast<int>(std::floor(check.top() * dpr))),
                             QPoint(static_cast<int>(std::ceil(check.right() * dpr)), static_cast<int>(std::ceil(check.bottom() * dpr))));
          int inked = 0;
          int nearCheckbox = 0;
          for (int y = 0; y < marks.height(); ++y) {
            for (int x = 0; x < marks.width(); ++x) {
              if (qAlpha(marks.pixel(x, y)) == 0) continue;
              ++inked;
              if (pixels.contains(x, y)) ++nearCheckbox;
            }
          }
          EXPECT_GT(inked, 0) << "no text painted";
          EXPECT_EQ(nearCheckbox, 0);
        }
      }
    }
  }
}

// What a box paints, read back from pixels: the body's strength by state, and an outlined box's
// empty middle.
TEST_F(EventBox, TheBodysStrengthFollowsItsState) {
  harness();
  CalendarEvent e = at(9, 0, 10, 0);
  e.color = ZelCore::Color{0, 0, 1, 1};
  const auto alphaAt = [&](const CalendarEvent& event, Box::Flags flags) {
    QImage image(220, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const auto f = frame(event, 56);
    Box::paint(p, f, Box::layout(f, cal.timeZone()), flags, ZelCore::Appearance::light);
    p.end();
    return qAlpha(image.pixel(180, 150));  // inside the body, clear of texts and bar
  };
  struct Row {
    const char* name;
    Box::Flags flags;
    int alpha;
  } rows[] = {
      {"resting", {}, 89},
      {"hovered", {.hovered = true}, 166},
      {"hovered and dragged", {.hovered = true, .dragged = true}, 124},
      {"selected", {.selected = true}, 255},
      {"highlighted", {.highlighted = true}, 255},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_NEAR(alphaAt(e, r.flags), r.alpha, 1);
  }
  CalendarEvent declined = e;
  declined.selfStatus = ZelCore::ResponseStatus::declined;
  EXPECT_EQ(alphaAt(declined, {}), 0);
  EXPECT_EQ(alphaAt(declined, {.selected = true}), 255);
}

// The box cache paints into transparent images, where the body replaces the pixels beneath
// instead of blending over them, and boxes share their body and bar: every look gives the same
// pixels as the blended painting.
TEST_F(EventBox, ABoxPaintedIntoTransparencyLooksAsWhenBlendedOverIt) {
  harness();
  CalendarEvent located = at(9, 0, 10, 30);
  located.location = "Room 4";
  CalendarEvent declined = at(9, 0, 10, 0);
  declined.selfStatus = ZelCore::ResponseStatus::declined;
  CalendarEvent awaiting = at(9, 0, 10, 0);
  awaiting.selfStatus = ZelCore::ResponseStatus::needsAction;
  CalendarEvent focus = at(9, 0, 10, 0);
  focus.isFocusTime = true;
  CalendarEvent open = at(9, 0, 10, 0);
  open.isTask = true;
  CalendarEvent done = open;
  done.isDone = true;
  CalendarEvent translucent = at(9, 0, 10, 0);
  translucent.color = ZelCore::Color{0.2, 0.6, 0.3, 0.5};
  struct Row {
    const char* name;
    CalendarEvent event;
    Box::Flags flags;
  };
  const Row rows[] = {
      {"resting, with time and location", located, {}},
      {"hovered", located, {.hovered = true}},
      {"dragged", located, {.hovered = true, .dragged = true}},
      {"selected", located, {.selected = true}},
      {"declined", declined, {}},
      {"declined and selected", declined, {.selected = true}},
      {"awaiting an answer", awaiting, {}},
      {"focus time", focus, {.highlighted = true}},
      {"an open task", open, {}},
      {"a done task", done, {}},
      {"a translucent colour", translucent, {}},
  };
  const auto paintAs = [&](const TimedEventFrame& f, Box::Flags flags, ZelCore::Appearance appearance, double dpr) {
    QImage image(static_cast<int>(std::ceil(f.frame.width() * dpr)), static_cast<int>(std::ceil(f.frame.height() * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Box::paint(p, f, Box::layout(f, cal.timeZone()), flags, appearance);
    return image;
  };
  WeekCanvasBoxCache cache;
  for (const Row& r : rows) {
    for (const double dpr : {1.0, 2.0}) {
      for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
        SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(dpr) +
                     (appearance == ZelCore::Appearance::dark ? " dark" : " light"));
        TimedEventFrame f = frame(r.event, 81);
        f.frame.moveTopLeft(QPointF(0, 0));
        const auto paint = [&](Box::Beneath beneath) {
          QImage image(static_cast<int>(std::ceil(f.frame.width() * dpr)),
                       static_cast<int>(std::ceil(f.frame.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
          image.setDevicePixelRatio(dpr);
          image.fill(Qt::transparent);
          QPainter p(&image);
          Box::paint(p, f, Box::layout(f, cal.timeZone()), r.flags, appearance, beneath);
          return image;
        };
        const QImage blended = paint(Box::Beneath::painted);
        EXPECT_EQ(paint(Box::Beneath::transparent), blended);
        // The box cache's image: its shapes shared with the boxes of the same colour, state and size
        // painted before (the rows' and a retitled twin's), its buffer painted over after a look.
        const WeekCanvasBoxCache::Look look{.flags = r.flags, .appearance = appearance, .devicePixelRatio = dpr};
        EXPECT_EQ(cache.image(f, look, cal.timeZone()), blended) << "from the box cache";
        TimedEventFrame twin = f;
        twin.event.id = idNumber(2);
        twin.event.title = "Another title";
        const QImage twinImage = cache.image(twin, look, cal.timeZone());
        EXPECT_EQ(twinImage, paintAs(twin, r.flags, appearance, dpr)) << "a twin from the box cache";
        EXPECT_NE(twinImage, blended);
        QImage empty = blended;
        empty.fill(Qt::transparent);
        EXPECT_NE(blended, empty) << "nothing painted";
      }
    }
  }
}

// A "+N" box's body drawn from the image kept for its size and place within a device pixel gives
// the pixels of painting it afresh as a layer there, over a grid of opaque and translucent marks, at
// any place on the device, scrolled by any amount, in both appearances and at both pixel densities;
// the images are painted once and drawn again after. Against the body painted straight onto the
// grid, only edge pixels differ, by two in a channel at most (the layer is blended once).
TEST(WeekCanvasOverflowBodies, ABodyDrawnFromItsImageLooksAsWhenPaintedThere) {
  harness();
  const QRectF frames[] = {{10.3, 57.75, 61.4, 44.5}, {200, 420, 58.6667, 90}, {3.5, 1.25, 20, 12}, {120.125, 300.5, 61.4, 44.5}};
  const QPointF origins[] = {{0, 0}, {0.5, 0.25}, {-2.3, 0.6}, {4, 100}};
  WeekCanvasOverflowBodies bodies;
  const auto beneath = [](double dpr) {
    QImage image(static_cast<int>(300 * dpr), static_cast<int>(560 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(250, 248, 245));
    QPainter p(&image);
    for (int y = 0; y < 560; y += 30) p.fillRect(QRectF(0, y, 300, 1), QColor(200, 200, 210));
    p.fillRect(QRectF(40, 60, 90, 300), QColor(30, 120, 220, 90));
    p.fillRect(QRectF(0, 400, 300, 60), QColor(20, 20, 20));
    return image;
  };
  // The pixels that differ between two images, and by how much at most in a channel.
  const auto difference = [](const QImage& a, const QImage& b) {
    std::pair<int, int> out{0, 0};
    for (int y = 0; y < a.height(); ++y) {
      const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = rowA[x];
        const QRgb q = rowB[x];
        if (p == q) continue;
        ++out.first;
        out.second = std::max({out.second, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      }
    }
    return out;
  };
  for (int pass = 0; pass < 2; ++pass) {
    const int rendersBefore = bodies.renders();
    for (const double dpr : {1.0, 2.0}) {
      const QImage grid = beneath(dpr);
      for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
        for (const QRectF& frame : frames) {
          for (const QPointF& origin : origins) {
            if (!QRectF(origin, QSizeF(300, 560)).contains(frame)) continue;
            SCOPED_TRACE(testing::Message() << "pass " << pass << " at " << dpr << (appearance == ZelCore::Appearance::dark ? " dark" : " light")
                                            << ", box at " << frame.x() << "," << frame.y() << " scrolled by " << origin.x()
                                            << "," << origin.y());
            const auto onGrid = [&](const std::function<void(QPainter&)>& paint) {
              QImage image = grid;
              QPainter p(&image);
              p.translate(-origin);
              paint(p);
              return image;
            };
            const QImage straight = onGrid([&](QPainter& p) { WeekCanvasOverflowBodies::paint(p, frame, appearance); });
            const QImage layered = onGrid([&](QPainter& p) {
              const WeekCanvasOverflowBodies::Layer fresh = WeekCanvasOverflowBodies::layer(frame, origin, dpr, appearance);
              p.drawImage(fresh.at, fresh.image);
            });
            const QImage kept = onGrid([&](QPainter& p) { bodies.draw(p, frame, origin, dpr, appearance); });
            ASSERT_NE(straight, grid) << "nothing painted";
            ASSERT_TRUE(kept == layered) << "differing pixels and most in a channel: " << testing::PrintToString(difference(kept, layered));
            const auto [differing, most] = difference(layered, straight);
            EXPECT_LE(most, 2);
            EXPECT_LT(differing, static_cast<int>(2 * (frame.width() + frame.height()) * dpr)) << "more than the edge";
          }
        }
      }
    }
    if (pass == 1) EXPECT_EQ(bodies.renders(), rendersBefore) << "the second pass draws the kept images";
  }
  EXPECT_GT(bodies.renders(), 0);
}

// The text cache gives what the font metrics elide, at widths that widen, narrow and come back
// (a point to half a 64th either side of the whole text's width), asked first or after others,
// and shapes a text again only at a width it has not seen fit.
TEST(WeekCanvasTextCache, ElidesAsTheFontMetricsDoAndShapesOncePerWidth) {
  harness();
  QFont struck = Box::titleFont();
  struck.setStrikeOut(true);
  const QFont fonts[] = {Box::titleFont(), struck, Box::detailFont()};
  const QString texts[] = {QStringLiteral("Review"), QStringLiteral("Item 42 with a longer title that is cut"),
                           QStringLiteral("09:00-10:30"), QStringLiteral("Ünïcödé ✓ 会议"), QStringLiteral("W"),
                           QString(), QStringLiteral("Trailing space "), QStringLiteral("Two\nlines"),
                           QStringLiteral("Soft\u00adhyphen"), QStringLiteral("שלום עולם"), QStringLiteral("AVA Toffee fi"),
                           QStringLiteral("Tab\there")};
  WeekCanvasTextCache cache;
  for (const QFont& font : fonts) {
    const QFontMetricsF metrics(font);
    for (const QString& text : texts) {
      SCOPED_TRACE(text.toStdString());
      const double whole = metrics.horizontalAdvance(text);
      const double sixtyFourth = 1.0 / 64;
      const double widths[] = {0,           12,         whole - 1,          whole - 0.25,      whole,
                               whole + 0.25, whole + 1, whole + 40,         whole - 0.25,      30,
                               whole,       whole + 80, whole - sixtyFourth, whole + sixtyFourth, whole - sixtyFourth / 2,
                               whole + sixtyFourth / 2};
      for (const double width : widths) {
        const QString expected = metrics.elidedText(text, Qt::ElideRight, width);
        EXPECT_EQ(cache.elided(text, font, width).text(), expected) << "at " << width;
        WeekCanvasTextCache first;  // nothing seen before: the width alone decides
        EXPECT_EQ(first.elided(text, font, width).text(), expected) << "at " << width << " first";
      }
    }
  }
  // A theme switch asks again at the same widths, a wider column at wider ones: nothing is shaped.
  const QFont& title = fonts[0];
  const double whole = QFontMetricsF(title).horizontalAdvance(texts[0]);
  cache.elided(texts[1], title, 30);  // the width the cut title was last shown at
  const int shaped = cache.shapings();
  cache.elided(texts[0], title, whole + 1);
  cache.elided(texts[0], title, whole + 200);
  cache.elided(texts[1], title, 30);
  EXPECT_EQ(cache.shapings(), shaped);
  cache.elided(texts[1], title, 31);
  EXPECT_EQ(cache.shapings(), shaped + 1) << "a new width of a cut text is elided afresh";
}

}  // namespace
}  // namespace Vorna::Testing

namespace Vorna::Testing {
namespace {

double luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A title reads on the grid in either appearance: the colour itself in dark, at half intensity in
// light, except that a colour too dark for the dark grid (the inbox's dark grey, which a done
// inbox task keeps) is lifted until it reads.
// A grid line filled as a thin rectangle gives the pixels of a pen of the line's width drawing it,
// where the painter's clip (the area a paint event asks for) ends it: at any fraction of a pixel, scrolled
// by any amount, in translucent and opaque colours, at pixel densities of 1, 1.5 and 2.
TEST(WeekViewStyle, AGridLineFilledAsARectangleLooksAsAPenDrawsIt) {
  harness();
  std::uint32_t seed = 7;
  const auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  int compared = 0;
  for (int k = 0; k < 300; ++k) {
    const double dpr = k % 3 == 0 ? 2.0 : k % 3 == 1 ? 1.0 : 1.5;
    const QPointF origin(next(4000) / 33.0, next(100000) / 97.0);
    // The area a paint event asks for, in whole points of the widget, and in the document.
    const QRect area(next(20), next(20), 240, 300);
    const QRectF dirty = QRectF(area).translated(origin);
    const double y = dirty.top() + next(300 * 64) / 64.0;
    const QColor colour = k % 2 == 0 ? QColor(0, 0, 0, 30) : QColor(200, 60, 20);
    SCOPED_TRACE(testing::Message() << "at " << dpr << ", scrolled by " << origin.x() << "," << origin.y() << ", line at " << y);
    QImage stroked(static_cast<int>(300 * dpr), static_cast<int>(360 * dpr), QImage::Format_ARGB32_Premultiplied);
    stroked.setDevicePixelRatio(dpr);
    stroked.fill(QColor(250, 248, 245));
    QImage filled = stroked;
    {
      QPainter p(&stroked);
      p.setClipRect(area);
      p.translate(-origin);
      p.setPen(QPen(colour, WeekViewStyle::lineWidth));
      p.drawLine(QPointF(dirty.left(), y), QPointF(dirty.right(), y));
    }
    {
      QPainter p(&filled);
      p.setClipRect(area);
      p.translate(-origin);
      WeekViewStyle::drawHorizontalLine(p, dirty.left(), dirty.right(), y, colour);
    }
    ASSERT_TRUE(filled == stroked);
    ++compared;
  }
  EXPECT_EQ(compared, 300);
}

TEST(WeekViewStyle, TitlesReadOnTheGridInBothAppearances) {
  struct Row {
    const char* name;
    const char* hex;
    ZelCore::Appearance appearance;
    std::optional<QColor> exact;  // none: only the contrast is asked for
  };
  const Row rows[] = {
      {"blue in dark keeps its own colour", "3E95FF", ZelCore::Appearance::dark, QColor(0x3E, 0x95, 0xFF)},
      {"blue in light is halved", "3E95FF", ZelCore::Appearance::light, QColor(0x1F, 0x4A, 0x7F)},
      {"the inbox's dark grey in light is halved", "48484A", ZelCore::Appearance::light, QColor(0x24, 0x24, 0x25)},
      {"the inbox's dark grey in dark is lifted", "48484A", ZelCore::Appearance::dark, std::nullopt},
      {"black in dark is lifted", "000000", ZelCore::Appearance::dark, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QColor shade = WeekViewStyle::textShade(ZelCore::Color::fromHex(row.hex), row.appearance);
    if (row.exact) {
      EXPECT_EQ(shade, *row.exact);
    } else {
      EXPECT_GE(contrast(shade, WeekViewStyle::dayBackground(row.appearance)), 4.5) << shade.name().toStdString();
    }
  }
}

}  // namespace
}  // namespace Vorna::Testing
