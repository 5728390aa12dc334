/*
 * Draws and drives one selectable row. `setProps` replaces the props whole, compares the new
 * selection with `shownSelected_` and starts the animations whose values `paintContent` reads.
 * `sizeHint` and `heightForWidth` measure with the fonts and offsets that `paintContent` draws
 * with, so a change of spacing has to be made in all three. Click, Space and Return meet in
 * `activated()`, which runs the action and then, for a single choice in a panel, closes it.
 */
#include "app/Sources/Components/PickerButton.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

PickerButton::PickerButton(Props props, QWidget* parent) : PaintedButton(ResizableButtonStyle::press(), parent) {
  setFocusPolicy(Qt::StrongFocus);
  new Platform::UI::HoverTracker(*this, [this](bool inside) {
    hovering_ = inside;
    update();
  });
  // Runs while `shownSelected_` is still empty, so the row appears in its final state, without
  // animation.
  setProps(std::move(props));
}

void PickerButton::setProps(Props props, const Platform::UI::Transaction&) {
  // Read before `props_` is replaced, because `mark()` answers from the current props.
  const auto previousMark = mark();
  props_ = std::move(props);
  const bool chosenLayer = props_.multiSelect && props_.isSelected;
  if (!shownSelected_) {
    chosenLayer_.set(chosenLayer ? 1.0 : 0.0, Platform::UI::Transaction::none());
  } else if (*shownSelected_ != props_.isSelected) {
    // The selection animates the row: the mark scales and fades in (the old one out), the
    // chosen layer fades, over 0.25 s.
    const Platform::UI::Transaction ease{Platform::Animation::easeInOut(0.25)};
    // Empty when a single choice becomes selected, since an unselected row has no mark there; in a
    // multiple choice it is the "circle" that gives way to the checkmark.
    leavingMark_ = previousMark;
    // The value rests at 1, so it is first put back to 0 at once; without that the ease to 1 would
    // have no distance to cover.
    markIn_.set(0.0, Platform::UI::Transaction::none());
    markIn_.set(1.0, ease);
    chosenLayer_.set(chosenLayer ? 1.0 : 0.0, ease);
  }
  shownSelected_ = props_.isSelected;
  setSizePolicy(props_.autoSizing ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text(props_.title));
  setAccessibleDescription(props_.isSelected ? QStringLiteral("selected") : QString());
  updateGeometry();
  update();
}

// A null image brings the "link" placeholder back.
void PickerButton::setRemoteImage(const QImage& image) {
  remote_ = image;
  update();
}

// A missing key and a key without localized text both give an empty string, which callers treat as
// nothing to show.
QString PickerButton::text(const std::optional<LocalizedStringKey>& key) const {
  return key ? QString::fromStdString(key->localizedText().value_or("")) : QString();
}

std::optional<std::string> PickerButton::mark() const {
  if (props_.isSelected) return "checkmark.circle.fill";
  if (props_.multiSelect) return "circle";
  return std::nullopt;
}

QColor PickerButton::titleColor() const {
  switch (props_.buttonStyle) {
    case ZelButtonStyle::secondary: return color(DC::gray());
    case ZelButtonStyle::destructive: return color(DC::red());
    // Inside an overlay a primary title is white whatever `props_.titleColor` says.
    case ZelButtonStyle::primary: return props_.isInsideOverlay ? Theme::white() : color(props_.titleColor);
  }
  return color(props_.titleColor);
}

double PickerButton::titleLineHeight() const { return lineHeight(font(TextStyle::body, FontWeight::medium)); }

namespace {

// A description wraps at words, and a word longer than the row (an e-mail address) anywhere, so
// all of it shows instead of running past the row's edge.
QTextOption descriptionWrap() {
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

}  // namespace

// Lays the text out line by line as `paintContent` will wrap it and adds up the line heights. An
// empty description gives 0, which `heightForWidth` takes as no description and so adds no gap.
// The width is kept at 1 or more because a row narrower than its padding would pass a negative
// one.
double PickerButton::descriptionHeight(double width) const {
  const QString d = text(props_.description);
  if (d.isEmpty()) return 0;
  QTextLayout layout(d, font(TextStyle::subheadline));
  layout.setTextOption(descriptionWrap());
  const double lineWidth = std::max(1.0, width);
  double height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(lineWidth);
    height += line.height();
  }
  layout.endLayout();
  return height;
}

// The natural width on one line; the description is not counted, as it wraps to whatever width
// results. The 28 and 20 are the steps `paintContent` moves `x` by after a picture or an icon. A
// title 100 wide with an icon and a mark, at a line height of 18, gives 100 + 20 + 6 + 18 + 24 =
// 168.
QSize PickerButton::sizeHint() const {
  double w = textWidth(font(TextStyle::body, FontWeight::medium), text(props_.title));
  if (props_.asyncImageURL) w += 28;
  else if (props_.icon) w += 20;
  if (props_.subtitle) w += 6 + textWidth(font(TextStyle::body), text(props_.subtitle));
  if (mark()) w += 6 + titleLineHeight();
  const int width = static_cast<int>(std::ceil(w + 24));
  return {width, heightForWidth(width)};
}

// With a picture, a title line of 18 counts as 20; a description 30 high then adds 8 + 30, and the
// padding 16, so the row is 74 high.
int PickerButton::heightForWidth(int width) const {
  double h = std::max(titleLineHeight(), props_.asyncImageURL ? 20.0 : 0.0);
  const double d = descriptionHeight(width - 24);
  if (d > 0) h += 8 + d;
  return static_cast<int>(std::ceil(h + 16));
}

void PickerButton::activated() {
  // The action is copied first because it may lead to `setProps` on this very row, which replaces
  // `props_.action` while it is still running. The test below then reads the props in force after
  // the action.
  if (auto action = props_.action) action();
  if (props_.isInsideOverlay && !props_.multiSelect) selectorDismissHandler(*this)();
}

void PickerButton::keyPressEvent(QKeyEvent* event) {
  // The constructor leaves the base at `Keys::space`, so Return is handled here and does not run
  // `activated()` twice.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Return chooses the row as a click does, so every picker closes alike on a choice.
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void PickerButton::paintContent(QPainter& painter) {
  const auto appearance = Theme::appearanceOf(this);
  const QRectF bounds = rect();
  const auto tint = props_.isInsideOverlay ? DC::overlayBorderHalf() : DC::borderHalf();
  const RoundedBackground layer{.backgroundColor = tint, .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::control};
  if (chosenLayer_.value() > 0.001) {
    painter.save();
    // Multiplied into the painter's opacity, which already holds the press fade: at a press
    // opacity of 0.8 and a layer half faded in, 0.8 * 0.5 * 0.5 = 0.2.
    painter.setOpacity(painter.opacity() * 0.5 * chosenLayer_.value());
    layer.paint(painter, bounds, appearance);
    painter.restore();
  }
  if (hovering_) layer.paint(painter, bounds, appearance);
  if (props_.buttonStyle == ZelButtonStyle::secondary) {
    RoundedBackground{.backgroundColor = DC::overlayBorderHalf().opacity(0.5), .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::control}
        .paint(painter, bounds, appearance);
  }
  const QRectF content = bounds.adjusted(ZelCore::SpacingManager::medium, ZelCore::SpacingManager::defaultSpacing, -ZelCore::SpacingManager::medium, -ZelCore::SpacingManager::defaultSpacing);
  const double lh = std::max(titleLineHeight(), props_.asyncImageURL ? 20.0 : 0.0);
  const double cy = content.top() + lh / 2;
  double x = content.left();
  if (props_.asyncImageURL) {
    const QRectF r(x, cy - pictureSide / 2, pictureSide, pictureSide);
    if (!remote_.isNull()) {
      QPainterPath circle;
      circle.addEllipse(r);
      // The saved state confines the circular clip to the picture; otherwise the title would be
      // clipped too.
      painter.save();
      painter.setClipPath(circle);
      painter.drawImage(r, remote_);
      painter.restore();
    } else {
      Platform::UI::Symbols::draw(painter, "link", r.adjusted(3, 3, -3, -3), {.size = 14, .color = titleColor()});
    }
    x += 28;
  } else if (props_.icon) {
    const QColor iconColour = props_.buttonStyle == ZelButtonStyle::destructive ? color(DC::red()) : color(props_.iconColor);
    ZelIcon::paint(painter, *props_.icon, QRectF(x, cy - 6, 12, 12), iconColour, FontWeight::medium);
    x += 20;
  }
  const QFont titleFont = font(TextStyle::body, FontWeight::medium);
  const QFont bodyFont = font(TextStyle::body);
  const double markSide = mark() ? titleLineHeight() * 0.8 : 0;
  const double subtitleWidth = props_.subtitle ? textWidth(bodyFont, text(props_.subtitle)) : 0;
  const double trailing = (props_.subtitle ? 6 + subtitleWidth : 0) + (mark() ? 6 + markSide : 0);
  // Subtitle and mark keep their full width and the title is elided to what remains. In a content
  // width of 156 with an icon (20), a subtitle of 40 and a mark of 14, the title gets 156 - 20 -
  // 46 - 20 = 70. Never below 0, however narrow the row.
  const double titleRoom = std::max(0.0, content.right() - x - trailing);
  const QString title = QFontMetricsF(titleFont).elidedText(text(props_.title), Qt::ElideRight, titleRoom);
  painter.setFont(titleFont);
  painter.setPen(titleColor());
  const double titleWidth = std::min(titleRoom, textWidth(titleFont, title));
  painter.drawText(QRectF(x, content.top(), titleWidth + 1, lh), Qt::AlignLeft | Qt::AlignVCenter, title);
  // An auto-sizing row sets its subtitle and mark against the right edge; otherwise they follow
  // the title directly.
  x = props_.autoSizing ? content.right() - trailing : x + titleWidth;
  if (props_.subtitle) {
    painter.setFont(bodyFont);
    painter.setPen(color(DC::gray()));
    painter.drawText(QRectF(x + 6, content.top(), subtitleWidth + 1, lh), Qt::AlignLeft | Qt::AlignVCenter,
                     text(props_.subtitle));
    x += 6 + subtitleWidth;
  }
  // A mark enters and leaves scaled about its centre and faded.
  const auto drawMark = [&](const std::string& name, double presence) {
    if (presence <= 0.001) return;
    const double side = titleLineHeight() * 0.8;
    const QPointF centre(x + 6 + side / 2, cy);
    painter.save();
    painter.setOpacity(painter.opacity() * presence);
    // The origin moves to the mark's centre before scaling, and the mark is drawn around that
    // origin; in the other order the offset would be scaled as well.
    painter.translate(centre);
    painter.scale(presence, presence);
    const bool selectedMark = name == "checkmark.circle.fill";
    Platform::UI::Symbols::draw(painter, name, QRectF(-side / 2, -side / 2, side, side),
                                {.size = side, .color = color(selectedMark ? DC::customAccent() : DC::border())});
    painter.restore();
  };
  const double presence = markIn_.value();
  // Both marks are drawn during the change and their presences add up to 1: when the new one is at
  // 0.25, the old one is at 0.75.
  if (leavingMark_ && presence < 1) drawMark(*leavingMark_, 1 - presence);
  if (const auto m = mark()) drawMark(*m, presence);
  if (const QString d = text(props_.description); !d.isEmpty()) {
    painter.setFont(font(TextStyle::subheadline));
    painter.setPen(color(DC::gray()));
    painter.drawText(QRectF(content.left(), content.top() + lh + 8, content.width(), descriptionHeight(content.width())),
                     d, descriptionWrap());
  }
}

}  // namespace Vorna
