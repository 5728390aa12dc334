#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthShapedText.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace Vorna {

namespace {

// Texts a one-line layout would treat otherwise than a painter's plain line: breaks, tabs,
// controls and soft hyphens.
bool hasControls(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0xad || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
  });
}

// The glyphs of a text laid out on one line, left to right as a painter draws it; none unless the
// font alone draws them in one run.
using Laid = MonthShapedText::Whole;

std::optional<Laid> layOut(const QString& text, const QFont& font, const QRawFont& raw) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid() || layout.lineCount() != 1) return std::nullopt;
  const QList<QGlyphRun> runs = line.glyphRuns();
  if (runs.size() != 1 || runs.front().rawFont() != raw) return std::nullopt;
  Laid laid{.glyphs = runs.front().glyphIndexes(), .positions = runs.front().positions(), .advance = line.horizontalAdvance()};
  const QPointF baseline(line.x(), line.y() + line.ascent());
  for (QPointF& at : laid.positions) at -= baseline;
  return laid;
}

// A width as the text engine compares it: in 64ths of a point.
double fixed(double width) { return std::round(width * 64) / 64; }

}  // namespace

std::optional<MonthShapedText::Whole> MonthShapedText::layOutWhole(const QString& text, const QFont& font,
                                                                   const QRawFont& raw) {
  // A painter places a line through or under a text by its own measures, not the glyph run's.
  const bool decorated = font.strikeOut() || font.underline() || font.overline();
  if (text.isEmpty() || decorated || hasControls(text) || text.isRightToLeft()) return std::nullopt;
  return layOut(text, font, raw);
}

MonthShapedText MonthShapedText::shape(const QString& text, Face face, double room, const QFont& font,
                                       const QFontMetricsF& metrics, const QRawFont& raw, const Whole* whole) {
  MonthShapedText s{.text = text, .face = face, .room = room, .shown = text};
  if (text.isEmpty()) return s;
  std::optional<Laid> laid = whole != nullptr ? std::optional<Laid>(*whole) : layOutWhole(text, font, raw);
  if (laid && std::isfinite(room) && laid->advance > fixed(room)) {
    s.shown = metrics.elidedText(text, Qt::ElideRight, room);
    laid = s.shown.isEmpty() ? std::nullopt : layOut(s.shown, font, raw);
  }
  if (!laid) {
    // Drawn as a painter draws any text.
    s.plain = true;
    if (std::isfinite(room) && s.shown == text) s.shown = metrics.elidedText(text, Qt::ElideRight, room);
    s.advance = metrics.horizontalAdvance(s.shown);
    return s;
  }
  s.advance = laid->advance;
  s.glyphs = std::move(laid->glyphs);
  s.positions = std::move(laid->positions);
  return s;
}

void MonthShapedText::draw(QPainter& p, QPointF origin, const QRawFont& raw) const {
  if (shown.isEmpty()) return;
  if (plain) {
    p.drawText(origin, shown);
    return;
  }
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  p.drawGlyphRun(origin, run);
}

}  // namespace Vorna
