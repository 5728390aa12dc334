#pragma once

// One line of a month cell's text, shaped once for a font and a room: the text as shown (elided
// to the room), its glyphs with their places on the baseline, and its advance. Shaping costs far
// more than drawing the glyphs, and eliding a text shapes it too: a line is shaped when its text,
// font or room first appears in a render, and later renders of the same line draw the glyphs kept.
//
// The glyphs are indexes into the font's own file, so a render on any thread draws them through
// that thread's copy of the font. A text the font alone does not draw in one run (glyphs from a
// fallback font, right to left, line breaks or controls), or in a font with a line through or
// under it, keeps only its shown text and is drawn plainly: shaped by the painter at each render.

#include <QList>
#include <QPointF>
#include <QString>

#include <limits>
#include <optional>

class QFont;
class QFontMetricsF;
class QPainter;
class QRawFont;

namespace Vorna {

struct MonthShapedText {
  // Which of the cell's fonts a text is set in.
  enum class Face { day, today, row, struckRow, footer };
  // The room of a text that is never elided.
  static constexpr double unbounded = std::numeric_limits<double>::infinity();

  QString text;  // as given
  Face face = Face::row;
  double room = unbounded;
  QString shown;  // elided to the room
  double advance = 0;  // of the shown text
  QList<quint32> glyphs;  // empty when drawn plainly
  QList<QPointF> positions;  // from the start of the baseline
  bool plain = false;

  bool shapes(const QString& other, Face otherFace, double otherRoom) const {
    return face == otherFace && room == otherRoom && text == other;
  }

  // A text's glyphs laid out whole on one line, from the start of its baseline, and its advance.
  struct Whole {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    double advance = 0;
  };
  // The text laid out whole in the font, on any thread (the raw font is the font's own there):
  // nothing when the font alone does not draw it in one run, left to right.
  static std::optional<Whole> layOutWhole(const QString& text, const QFont& font, const QRawFont& raw);

  // Shapes the text in the font, eliding it on the right to the room. The raw font is the font's
  // own on this thread. `whole`, when given, is what `layOutWhole` gave for this text and font,
  // and is taken instead of laying the text out again.
  static MonthShapedText shape(const QString& text, Face face, double room, const QFont& font,
                               const QFontMetricsF& metrics, const QRawFont& raw, const Whole* whole = nullptr);

  // Draws the shown text with its baseline starting at the origin, in the painter's pen and font
  // (the one it was shaped in); the raw font is that font's own on this thread.
  void draw(QPainter& p, QPointF origin, const QRawFont& raw) const;
};

}  // namespace Vorna
