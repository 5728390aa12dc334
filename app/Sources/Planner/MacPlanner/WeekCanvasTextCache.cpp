#include "app/Sources/Planner/MacPlanner/WeekCanvasTextCache.hpp"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace Vorna {

QStaticText WeekCanvasTextCache::prepared(const QString& text, const QFont& font) {
  QStaticText out(text);
  out.setTextFormat(Qt::PlainText);
  out.setPerformanceHint(QStaticText::AggressiveCaching);
  out.prepare(QTransform(), font);
  return out;
}

namespace {

// Whether a prepared text's width is the one eliding compares: one line, left to right, with no
// trailing space (a laid-out line leaves trailing spaces out of its width, eliding counts them).
bool measurable(const QString& text) {
  if (text.isEmpty() || text.back().isSpace() || text.isRightToLeft()) return false;
  return std::none_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0xad || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
  });
}

// Whether `advance` fits in `width` as eliding compares them, in 64ths of a point; a width between
// two 64ths counts as the narrower, so a text said to fit here fits there too.
bool fitsIn(double advance, double width) { return std::round(advance * 64) <= std::floor(width * 64); }

}  // namespace

QStaticText WeekCanvasTextCache::elided(const QString& text, const QFont& font, double width) {
  if (entries_.size() >= capacity) entries_.clear();
  Entry& entry = entries_[Key{text, font}];
  // Eliding is monotonic in the width: where the whole text fitted, any wider space holds it.
  if (entry.fitsFrom && width >= *entry.fitsFrom) {
    if (!entry.whole) entry.whole = prepared(text, font);
    return *entry.whole;
  }
  if (entry.elided && entry.elidedWidth == width) return *entry.elided;
  // A text that looks short enough is prepared whole first and measured by what was prepared:
  // where it fits, that one shaping is all. A longer one is elided first, as is any the prepared
  // width does not settle (it then may still fit, and eliding says so).
  const bool looksShort = text.size() * QFontMetricsF(font).averageCharWidth() <= width;
  if ((looksShort || entry.whole) && measurable(text)) {
    if (!entry.whole) {
      ++shapings_;
      entry.whole = prepared(text, font);
    }
    if (fitsIn(entry.whole->size().width(), width)) {
      entry.fitsFrom = width;
      return *entry.whole;
    }
  }
  ++shapings_;
  const QString cut = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
  if (cut == text) {
    entry.fitsFrom = width;
    if (!entry.whole) entry.whole = prepared(text, font);
    return *entry.whole;
  }
  entry.elidedWidth = width;
  // Narrow columns cut many titles to the same few letters: those are prepared once.
  if (cuts_.size() >= capacity) cuts_.clear();
  auto known = cuts_.constFind(Key{cut, font});
  if (known == cuts_.cend()) known = cuts_.insert(Key{cut, font}, prepared(cut, font));
  entry.elided = *known;
  return *entry.elided;
}

}  // namespace Vorna
