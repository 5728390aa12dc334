#pragma once

// The texts of the week canvas's boxes, shaped once. Shaping a title (to measure it, to elide it,
// to prepare it for drawing) costs more than the rest of a box's painting, and a box is painted
// again whenever its look or size changes: a theme switch keeps every text, and a wider column
// keeps every title that fitted before. So each text keeps, per font, its prepared whole, the
// narrowest width it was seen to fit in (a wider one fits too), and its last elided form.

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

#include <cstddef>
#include <optional>

namespace Vorna {

class WeekCanvasTextCache {
 public:
  // `text` in `font` elided at the right to `width`, prepared for drawing: the same text as
  // QFontMetricsF(font).elidedText(text, Qt::ElideRight, width) gives.
  QStaticText elided(const QString& text, const QFont& font, double width);
  void clear() {
    entries_.clear();
    cuts_.clear();
  }
  std::size_t size() const { return static_cast<std::size_t>(entries_.size()); }
  // How many texts were shaped so far (tests).
  int shapings() const { return shapings_; }

  // Past this many texts the cache starts afresh, so it stays as small as what is shown.
  static constexpr qsizetype capacity = 4096;

 private:
  struct Key {
    QString text;
    QFont font;
    bool operator==(const Key&) const = default;
  };
  friend std::size_t qHash(const Key& key, std::size_t seed) noexcept { return qHashMulti(seed, key.text, key.font); }
  struct Entry {
    std::optional<QStaticText> whole;
    std::optional<double> fitsFrom;  // the narrowest width the whole text was seen to fit in
    double elidedWidth = 0;
    std::optional<QStaticText> elided;  // the last elided form, at elidedWidth
  };

  static QStaticText prepared(const QString& text, const QFont& font);

  QHash<Key, Entry> entries_;
  QHash<Key, QStaticText> cuts_;  // elided forms, prepared, by their text
  int shapings_ = 0;
};

}  // namespace Vorna
