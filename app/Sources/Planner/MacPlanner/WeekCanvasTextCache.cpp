#include "app/Sources/Planner/MacPlanner/WeekCanvasTextCache.hpp"

#include <QFontMetricsF>

namespace Vorna {

QStaticText WeekCanvasTextCache::prepared(const QString& text, const QFont& font) {
  QStaticText out(text);
  out.setTextFormat(Qt::PlainText);
  out.setPerformanceHint(QStaticText::AggressiveCaching);
  out.prepare(QTransform(), font);
  return out;
}

QStaticText WeekCanvasTextCache::elided(const QString& text, const QFont& font, double width) {
  if (entries_.size() >= capacity) entries_.clear();
  Entry& entry = entries_[Key{text, font}];
  // Eliding is monotonic in the width: where the whole text fitted, any wider space holds it.
  if (entry.fitsFrom && width >= *entry.fitsFrom) {
    if (!entry.whole) entry.whole = prepared(text, font);
    return *entry.whole;
  }
  if (entry.elided && entry.elidedWidth == width) return *entry.elided;
  ++shapings_;
  const QString cut = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
  if (cut == text) {
    entry.fitsFrom = width;
    if (!entry.whole) entry.whole = prepared(text, font);
    return *entry.whole;
  }
  entry.elidedWidth = width;
  entry.elided = prepared(cut, font);
  return *entry.elided;
}

}  // namespace Vorna
