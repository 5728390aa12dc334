#pragma once

// A painted text: one line by default (elided at the end when squeezed), or wrapped within a
// width up to a line limit.

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QString>

#include <optional>

#include "platform/UI/Animated.hpp"
#include "platform/UI/Leaf.hpp"

namespace Platform::UI {

struct TextStyle {
  QFont font;
  QColor color = Qt::black;
  int lineLimit = 1;  // 0: as many lines as the text needs
  Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter;
  // Multi-line text wraps within this width (a fixed-size text at its full height); without it a
  // multi-line text is laid out on one line, as wide as it is.
  std::optional<double> wrapWidth;
  // Never shrinks below its ideal width (no eliding).
  bool fixedSize = false;
};

class TextLeaf final : public Leaf {
 public:
  TextLeaf(QString text, TextStyle style);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  // The colour glides under `tx`.
  void setColor(const QColor& color, const Transaction& tx = Transaction::current());
  QColor color() const { return color_->value(); }
  void setFont(const QFont& font);
  // The width a multi-line text wraps within; a view that knows its own width keeps its text to it.
  void setWrapWidth(std::optional<double> width);
  const TextStyle& style() const { return style_; }

  void paint(QPainter& painter, const QRectF& frame) const override;
  QString accessibleText() const override { return text_; }
  QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

 protected:
  QSizeF ideal() const override;
  QSizeF minimum() const override;

 private:
  void ensureColour();
  void remeasure();
  QSizeF measure() const;
  QString text_;
  TextStyle style_;
  // Measuring shapes the whole text; layout passes ask for the size many times per change.
  mutable std::optional<QSizeF> ideal_;
  // A one-line text as last painted: shaped once, redrawn from its glyphs while it keeps its room.
  struct ShownLine {
    double room = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QStaticText text;
  };
  mutable std::optional<ShownLine> line_;
  std::unique_ptr<Animated<QColor>> color_;
};

}  // namespace Platform::UI
