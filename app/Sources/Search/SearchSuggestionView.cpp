/*
 * Lays out and paints one suggestion by hand, and reports when it is chosen. Props arrive through
 * the constructor or `setProps`, which refresh the accessible name and, where needed, the height.
 * `contentHeight` adds up the same lines that `paintContent` later stacks, so a change to one must
 * be made in the other or the text will be clipped or off centre. Titles and snippets go through
 * `drawHighlighted`, which converts the highlight ranges and shortens text that is too wide.
 * Pointer and keyboard choices both end in `activated`.
 */
#include "app/Sources/Search/SearchSuggestionView.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

constexpr double sourceShare = 0.4;  // of the content's width, at most, for a long source name
// Only a hint: the expanding width policy lets the row fill whatever width the list has.
constexpr double preferredWidth = 440;

QFont suggestionTitleFont() { return customFont(TextStyle::body); }
QFont snippetFont() { return customFont(TextStyle::subheadline); }
QFont dateFont() { return customFont(TextStyle::footnote); }
QFont sourceFont() { return customFont(TextStyle::footnote); }

// The text on one line: line breaks shown as spaces, which keeps every offset.
QString oneLine(const std::string& text) {
  QString line = QString::fromStdString(text);
  // Each separator is one UTF-16 unit replaced by one space, so "a\r\nb" keeps its length of 4 and
  // gets two spaces. Collapsing them would shift the highlights that follow.
  for (QChar& c : line) {
    if (c == QChar('\n') || c == QChar('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = QChar(' ');
  }
  return line;
}

// The highlighted runs as formats of the text's UTF-16 form: the accent colour, semibold.
QList<QTextLayout::FormatRange> highlightFormats(const HighlightedText& highlighted, const QFont& font,
                                                 const QColor& accent) {
  QTextCharFormat format;
  QFont bold = font;
  bold.setWeight(qtWeight(FontWeight::semibold));
  format.setFont(bold);
  format.setForeground(accent);
  QList<QTextLayout::FormatRange> out;
  for (const auto& range : highlighted.ranges) {
    // Ranges count UTF-8 bytes while `QTextLayout` counts UTF-16 units, so the text before the
    // range and the range itself are decoded and measured. In "Café bar" the range of "bar" starts
    // at byte 6, because "é" takes two bytes, and becomes start 5, length 3. A range must lie
    // within the text and begin and end between characters, or the decoded sizes are wrong.
    const auto start = QString::fromUtf8(highlighted.text.data(), static_cast<qsizetype>(range.start)).size();
    const auto length =
        QString::fromUtf8(highlighted.text.data() + range.start, static_cast<qsizetype>(range.length)).size();
    out.push_back({static_cast<int>(start), static_cast<int>(length), format});
  }
  return out;
}

// Draws the text on one line at `origin` within `width`, cut with "…" when it does not fit.
void drawHighlighted(QPainter& painter, const HighlightedText& highlighted, QPointF origin, double width,
                     const QFont& font, const QColor& colour, const QColor& accent) {
  QString text = oneLine(highlighted.text);
  auto formats = highlightFormats(highlighted, font, accent);
  // Used for the full text and again for the shortened one. It captures `formats` by reference, so
  // the second call sees the trimmed runs. The returned line refers to its layout and must not
  // outlive it.
  const auto layOut = [&](QTextLayout& layout) {
    layout.setFont(font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Asking for as many columns as there are characters puts the whole text on one line whatever
    // its width, so the natural width can be compared with the room there is.
    if (line.isValid()) line.setNumColumns(static_cast<int>(layout.text().size()));
    layout.endLayout();
    return line;
  };
  QTextLayout full(text);
  QTextLine line = layOut(full);
  if (!line.isValid()) return;
  if (line.naturalTextWidth() <= width) {
    painter.setPen(colour);
    full.draw(&painter, origin);
    return;
  }
  const QString ellipsis(QChar(0x2026));
  // The ellipsis is measured in the regular font because no highlight covers it after the trimming
  // below. In a very narrow row the room is zero, not negative.
  const double room = std::max(0.0, width - QFontMetricsF(font).horizontalAdvance(ellipsis));
  const int cut = line.xToCursor(room, QTextLine::CursorBetweenCharacters);
  // `xToCursor` picks the nearest gap between characters, which may lie past the room. With gaps
  // at 92 and 101 and a room of 98 it picks 101; the loop then steps back to 92. It stops at 0 at
  // the latest, leaving just the ellipsis.
  int kept = std::clamp(cut, 0, static_cast<int>(text.size()));
  while (kept > 0 && line.cursorToX(kept) > room) --kept;
  text = text.left(kept) + ellipsis;
  // Cuts each run at the kept text. With 10 characters kept, a run from 8 of length 6 shrinks to
  // 2, and a run from 12 gets length 0 and is removed on the next line.
  for (auto& f : formats) f.length = std::max(0, std::min(f.start + f.length, kept) - f.start);
  formats.removeIf([](const QTextLayout::FormatRange& f) { return f.length <= 0; });
  QTextLayout elided(text);
  if (!layOut(elided).isValid()) return;
  painter.setPen(colour);
  elided.draw(&painter, origin);
}

}  // namespace

SearchSuggestionView::SearchSuggestionView(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  new UI::HoverTracker(*this, [this](bool inside) {  // owned by the row
    hovering_ = inside;
    update();
  });
  updateAccessibility();
}

void SearchSuggestionView::setProps(Props props, const UI::Transaction&) {
  // Compared before `props_` is overwritten. Title, snippet and date take one line each however
  // long they are, so the height depends on whether snippet and date are present, not on their
  // text. Other changes just repaint.
  const bool resized = props.suggestion.highlightedSnippet.has_value() !=
                           props_.suggestion.highlightedSnippet.has_value() ||
                       props.suggestion.date.has_value() != props_.suggestion.date.has_value();
  props_ = std::move(props);
  updateAccessibility();
  if (resized) updateGeometry();
  update();
}

std::string SearchSuggestionView::kindSymbol() const {
  // The kind is tested first, so `isDone` has no effect on an event's icon.
  if (props_.suggestion.kind == SearchSuggestion::Kind::event) return "calendar";
  return props_.suggestion.isDone ? "checkmark.circle.fill" : "checkmark.circle";
}

std::optional<QString> SearchSuggestionView::dateText() const {
  if (!props_.suggestion.date) return std::nullopt;
  using Style = Platform::DateFormatter::Style;
  // The time style is none, so the row shows the day without the hour.
  return QString::fromStdString(Platform::DateFormatter::localizedString(*props_.suggestion.date, Style::longStyle,
                                                                          Style::noStyle));
}

QColor SearchSuggestionView::sourceColor() const {
  return Theme::qColor(ZelCore::Color::fromHex(props_.suggestion.sourceColorHex));
}

QColor SearchSuggestionView::backgroundColor() const {
  return hovering_ ? color(DC::borderHalf()) : QColor(Qt::transparent);
}

// Empty parts are left out so that no stray comma is read: a task "Buy milk" in "Home" without a
// date becomes "Buy milk, Home". It reads `props_`, so it must run after they are set.
void SearchSuggestionView::updateAccessibility() {
  const auto& s = props_.suggestion;
  QStringList parts{QString::fromStdString(s.title)};
  if (!s.sourceName.empty()) parts << QString::fromStdString(s.sourceName);
  if (auto date = dateText()) parts << *date;
  UI::Accessibility::set(*this, {.label = parts.join(QStringLiteral(", ")), .role = QAccessible::Button});
}

void SearchSuggestionView::activated() {
  // Calling through a copy keeps the handler alive even if choosing leads to new props. The
  // suggestion is passed by reference into `props_`, so a handler must copy what it wants to keep.
  // Without a handler nothing happens.
  if (auto select = props_.onSelect) select(props_.suggestion);
}

void SearchSuggestionView::keyPressEvent(QKeyEvent* event) {
  // Return with a modifier is not a choice; it goes to the base class with the remaining keys.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

// The gap is added only with a line that exists. Lines of 18, 15 and 14 give 18 + 2 + 15 + 2 + 14
// = 51. The kind icon and the source label stand beside the column, so they count only if they are
// taller.
double SearchSuggestionView::contentHeight() const {
  double column = lineHeight(suggestionTitleFont());
  if (props_.suggestion.highlightedSnippet) column += lineSpacing + lineHeight(snippetFont());
  if (props_.suggestion.date) column += lineSpacing + lineHeight(dateFont());
  return std::max({column, suggestionTitleFont().pointSizeF(), lineHeight(sourceFont())});
}

QSize SearchSuggestionView::sizeHint() const {
  // Rounded up after the insets are added, so a fractional height does not cost the last line a
  // pixel.
  return {static_cast<int>(preferredWidth), static_cast<int>(std::ceil(contentHeight() + 2 * inset))};
}

QSize SearchSuggestionView::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SearchSuggestionView::paintContent(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  if (hovering_) {
    QPainterPath fill;
    fill.addRoundedRect(bounds, cornerRadius, cornerRadius);
    p.fillPath(fill, backgroundColor());
  }
  // Drawn one point inside the edge, since painting outside the widget's rectangle is clipped.
  if (hasFocus()) FocusBorder::paint(p, bounds.adjusted(1, 1, -1, -1));

  const SearchSuggestion& s = props_.suggestion;
  const QRectF content = bounds.adjusted(inset, inset, -inset, -inset);
  const double centreY = content.center().y();
  const QColor grey = color(DC::gray());

  // The icon's side is the title font's point size, so it grows and shrinks with the text.
  const double kindSide = suggestionTitleFont().pointSizeF();
  UI::Symbols::draw(p, kindSymbol(), QRectF(content.left(), centreY - kindSide / 2, kindSide, kindSide),
                    {.size = kindSide, .color = grey});

  // The source label, at most a share of the width, at the trailing edge.
  const QFont source = sourceFont();
  const double sourceSide = source.pointSizeF();
  const QString sourceName = QString::fromStdString(s.sourceName);
  // The share covers symbol, gap and name together. With a content width of 400 and a symbol of
  // 10, the name may take 160 - 10 - 6 = 144.
  const double nameRoom = std::max(0.0, content.width() * sourceShare - sourceSide - sourceSpacing);
  const double nameWidth = std::min(textWidth(source, sourceName), nameRoom);
  const double sourceWidth = sourceSide + sourceSpacing + nameWidth;
  // The label is placed from the right, so a short name moves its symbol towards the edge. It is
  // worked out before the text lines because their width ends where it begins.
  const double sourceLeft = content.right() - sourceWidth;
  const QColor tint = sourceColor();
  UI::Symbols::draw(p, s.sourceIconSystemName, QRectF(sourceLeft, centreY - sourceSide / 2, sourceSide, sourceSide),
                    {.size = sourceSide, .color = tint});
  p.setFont(source);
  p.setPen(tint);
  const QRectF nameFrame(sourceLeft + sourceSide + sourceSpacing, centreY - lineHeight(source) / 2, nameWidth,
                         lineHeight(source));
  // The extra half point keeps a name that just fits from being elided through rounding.
  p.drawText(nameFrame, Qt::AlignLeading | Qt::AlignVCenter,
             QFontMetricsF(source).elidedText(sourceName, Qt::ElideRight, nameWidth + 0.5));

  // The lines between the icon and the source.
  const double left = content.left() + kindSide + spacing;
  const double width = std::max(0.0, sourceLeft - spacing - left);
  // The same sum as in `contentHeight`, here used to centre the lines: a column of 50 around a
  // centre of 33 starts at 8. `dateText` is empty exactly when the date is, so both sums agree.
  double column = lineHeight(suggestionTitleFont());
  if (s.highlightedSnippet) column += lineSpacing + lineHeight(snippetFont());
  const auto date = dateText();
  if (date) column += lineSpacing + lineHeight(dateFont());
  double y = centreY - column / 2;
  const QColor accent = color(DC::customAccent());
  drawHighlighted(p, s.highlightedTitle, {left, y}, width, suggestionTitleFont(), color(DC::neutral()), accent);
  // `y` is the top of the next line. Without a snippet it is not moved again, so the date takes
  // the place directly under the title.
  y += lineHeight(suggestionTitleFont()) + lineSpacing;
  if (s.highlightedSnippet) {
    drawHighlighted(p, *s.highlightedSnippet, {left, y}, width, snippetFont(), grey, accent);
    y += lineHeight(snippetFont()) + lineSpacing;
  }
  if (date) {
    p.setFont(dateFont());
    p.setPen(color(DC::lightGray()));
    p.drawText(QRectF(left, y, width, lineHeight(dateFont())), Qt::AlignLeading | Qt::AlignVCenter, *date);
  }
}

}  // namespace Vorna
