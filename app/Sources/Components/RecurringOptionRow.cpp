/*
 * Paints one option as a card with a radio mark, an icon, a title and a short description, and
 * measures it with the same text helpers. setProps and the mouse handlers drive two animated
 * values, the dot's size and the icon's scale; scaleTarget_ keeps the scale being headed for while
 * the animated value is still on its way. A tap only calls onTap: the row never marks itself, but
 * waits for setProps to bring the new selection.
 */
#include "app/Sources/Components/RecurringOptionRow.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <chrono>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double textSpacing = 2;
constexpr double radioSize = 20, radioLine = 2, dotSize = 12, iconSize = 16;
constexpr double selectedFill = 0.08, selectedStroke = 0.3;
constexpr int descriptionLines = 2;
constexpr auto pressSpring = Platform::Animation::spring(0.2, 0.8, 0);
constexpr auto bounceSpring = Platform::Animation::spring(0.3, 0.6, 0);
constexpr auto bounceDelay = std::chrono::milliseconds(100);

QFont titleFont() { return customFont(TextStyle::callout, FontWeight::medium); }
QFont descriptionFont() { return customFont(TextStyle::footnote); }
// A key without a localized text is shown as it stands, so a row is not left blank.
QString text(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }

// The lines of `text` wrapped within `width`, at most `limit` (the last one elided).
std::vector<QString> wrapped(const QString& text, const QFont& font, double width, int limit) {
  std::vector<QString> lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width must be set before the line's length is read, since it decides where the line
    // breaks. The floor of 1 keeps a very narrow row from passing zero or a negative width.
    line.setLineWidth(std::max(1.0, width));
    // With a limit of 2, the first line is taken as laid out; at the second, all the remaining
    // text goes to elidedText, which shortens it only if it does not fit.
    if (static_cast<int>(lines.size()) == limit - 1) {
      lines.push_back(QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
      break;
    }
    // Trimming removes the space left at the break.
    lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}
}  // namespace

RecurringOptionRow::RecurringOptionRow(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  setFocusPolicy(Qt::NoFocus);  // the dialog is the one Tab stop; the arrows move its choice
  // A row that starts out selected shows its full dot at once, without growing it.
  dot_.set(props_.isSelected ? 1.0 : 0.0, UI::Transaction::none());
  updateAccessibility();
}

// A row that goes before its bounce settles takes the pending step with it.
RecurringOptionRow::~RecurringOptionRow() { settle_.cancel(); }

void RecurringOptionRow::setProps(Props props, const UI::Transaction& tx) {
  // Worked out before props_ is replaced, as it needs the old selection. Setting a selected row
  // again starts no new bounce.
  const bool becameSelected = props.isSelected && !props_.isSelected;
  props_ = std::move(props);
  // An animated change uses the row's own bounce spring; one without animation is passed through,
  // so the dot jumps straight to its end value.
  dot_.set(props_.isSelected ? 1.0 : 0.0, tx.animates() ? UI::Transaction{bounceSpring} : tx);
  if (becameSelected && !UI::DesktopSettings::shared().reduceMotion()) {
    // A short bounce of the icon: up, then back a moment later.
    scaleTarget_ = pressedIconScale;
    iconScale_.set(pressedIconScale, UI::Transaction{bounceSpring});
    // Drops the return step of an earlier bounce, which would otherwise pull the icon back too
    // early in this one.
    settle_.cancel();
    settle_ = UI::after(bounceDelay, *this, [this] {
      scaleTarget_ = 1.0;
      iconScale_.set(1.0, UI::Transaction{bounceSpring});
    });
  }
  // Follows the change of props_, because the label, description and checked state are read from
  // it. The new text may also need another height, hence the geometry update.
  updateAccessibility();
  updateGeometry();
  update();
}

double RecurringOptionRow::iconScaleTarget() const { return scaleTarget_; }

QColor RecurringOptionRow::iconTint() const { return color(props_.isSelected ? DC::customAccent() : DC::neutral()); }
QString RecurringOptionRow::titleText() const { return text(LocalizedStringKey(std::string(title(props_.option)))); }
QString RecurringOptionRow::descriptionText() const { return text(props_.description); }

void RecurringOptionRow::updateAccessibility() {
  UI::Accessibility::set(*this, {.label = titleText(),
                                 .role = QAccessible::RadioButton,
                                 .description = descriptionText(),
                                 .checked = props_.isSelected,
                                 .selected = props_.isSelected});
}

void RecurringOptionRow::activated() {
  // The copy matters: in the deletion dialog a tap leads through choose and apply back to this
  // row's setProps, which replaces props_ while the function is still running.
  if (auto onTap = props_.onTap) onTap();
}

void RecurringOptionRow::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  // The target is set along with the animated value here and on release, so iconScaleTarget gives
  // the end value at once.
  scaleTarget_ = pressedIconScale;
  iconScale_.set(pressedIconScale, UI::Transaction{pressSpring});
  PaintedButton::mousePressEvent(event);
}

void RecurringOptionRow::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;
  scaleTarget_ = 1.0;
  iconScale_.set(1.0, UI::Transaction{pressSpring});
  PaintedButton::mouseReleaseEvent(event);
}

double RecurringOptionRow::textWidthFor(double width) const {
  // Takes off 36 for the radio mark and icon, plus five medium spacings. Painting uses three of
  // these, before the radio mark, after it and after the icon, which leaves two at the right. The
  // result is never below 1.
  return std::max(1.0, width - 2 * ZelCore::SpacingManager::medium - radioSize - iconSize - 3 * ZelCore::SpacingManager::medium);
}

double RecurringOptionRow::descriptionHeight(double width) const {
  const auto lines = wrapped(descriptionText(), descriptionFont(), textWidthFor(width), descriptionLines);
  return static_cast<double>(lines.size()) * lineHeight(descriptionFont());
}

int RecurringOptionRow::heightForWidth(int width) const {
  // A short text cannot make the row lower than the radio mark. The sum is rounded up below so
  // that a fraction of a pixel is not cut off.
  const double content = std::max(radioSize, lineHeight(titleFont()) + textSpacing + descriptionHeight(width));
  return static_cast<int>(std::ceil(content + 2 * ZelCore::SpacingManager::small));
}

QSize RecurringOptionRow::sizeHint() const {
  // Wide enough for the title on one line; the description does not widen the row but wraps within
  // it. These terms mirror textWidthFor, so a change to the columns must be made in both.
  const double width = 2 * ZelCore::SpacingManager::medium + radioSize + iconSize + 3 * ZelCore::SpacingManager::medium + textWidth(titleFont(), titleText());
  return {static_cast<int>(std::ceil(width)), heightForWidth(static_cast<int>(std::ceil(width)))};
}

void RecurringOptionRow::paintContent(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  // A pen 1 wide is centred on its path, so the half-pixel inset keeps the outline inside the
  // widget: a width of 100 gives edges at 0.5 and 99.5, and the stroke covers 0 to 100.
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath card;
  card.addRoundedRect(bounds, ZelCore::Radius::row, ZelCore::Radius::row);
  if (props_.isSelected) {
    p.fillPath(card, color(DC::customAccent().opacity(selectedFill)));
    p.setPen(QPen(color(DC::customAccent().opacity(selectedStroke)), 1));
    p.drawPath(card);
  }
  const double centreY = bounds.center().y();
  double x = bounds.left() + ZelCore::SpacingManager::medium;
  // The radio mark.
  const QRectF radio(x + radioLine / 2, centreY - radioSize / 2 + radioLine / 2, radioSize - radioLine, radioSize - radioLine);
  // The ellipse is 18 wide and the 2-wide pen adds 1 on each side, which makes the mark exactly
  // radioSize, 20, across.
  p.setPen(QPen(color(props_.isSelected ? DC::customAccent() : DC::border()), radioLine));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(radio);
  // The diameter follows the animation about a fixed centre: a value of 0.5 draws a dot 6 wide,
  // and 0 draws none.
  if (const double dot = dot_.value() * dotSize; dot > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(color(DC::customAccent()));
    p.drawEllipse(QRectF(x + radioSize / 2 - dot / 2, centreY - dot / 2, dot, dot));
  }
  x += radioSize + ZelCore::SpacingManager::medium;
  // The icon, scaled about its centre.
  const double side = iconSize * iconScale_.value();
  UI::Symbols::draw(p, icon(props_.option), QRectF(x + iconSize / 2 - side / 2, centreY - side / 2, side, side),
                    {.size = side, .weight = QFont::Medium, .color = iconTint()});
  // Moves on by the unscaled icon size, so the text stays still while the icon bounces.
  x += iconSize + ZelCore::SpacingManager::medium;
  // The title and up to two lines of explanation.
  const double width = textWidthFor(bounds.width());
  const auto lines = wrapped(descriptionText(), descriptionFont(), width, descriptionLines);
  const double titleHeight = lineHeight(titleFont());
  const double block = titleHeight + textSpacing + static_cast<double>(lines.size()) * lineHeight(descriptionFont());
  // The title and the lines actually present are centred as one block, so a one-line description
  // sits as evenly as one of two lines.
  double y = centreY - block / 2;
  p.setPen(color(DC::neutral()));
  p.setFont(titleFont());
  p.drawText(QRectF(x, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(titleFont()).elidedText(titleText(), Qt::ElideRight, width));
  y += titleHeight + textSpacing;
  p.setFont(descriptionFont());
  for (const auto& line : lines) {
    p.drawText(QRectF(x, y, width, lineHeight(descriptionFont())), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += lineHeight(descriptionFont());
  }
}

}  // namespace Vorna
