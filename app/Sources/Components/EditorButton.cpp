/*
 * Draws a form row whose look is worked out from its props, the pointer and the focus. The
 * constructor builds the box once and keeps pointers to its parts; from then on setProps and the
 * hover callback both go through apply, which pushes texts, colours and visibility into those
 * parts. The frame behind them is chosen anew at each paint by background, so focus changes just
 * ask for a repaint. A click on the clear symbol runs onClear, while activation of the row itself
 * runs onTap.
 */
#include "app/Sources/Components/EditorButton.hpp"

#include <QKeyEvent>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
QFont rowFont() { return customFont(TextStyle::body); }
}  // namespace

// "xmark.circle.fill": a click on it clears, and reaches nothing else.
class EditorButton::ClearSymbol final : public PaintedButton {
 public:
  explicit ClearSymbol(std::function<void()> tap) : PaintedButton(ResizableButtonStyle::press(), nullptr), tap_(std::move(tap)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(Platform::localized("Clear")));
  }
  QSize sizeHint() const override {
    // Two more than the glyph, rounded up: a 13-point font gives a side of 15, leaving 1 on either
    // side of the symbol drawn at 13 below.
    const int side = static_cast<int>(std::ceil(rowFont().pointSizeF() + 2));
    return {side, side};
  }

 protected:
  void activated() override {
    if (tap_) tap_();
  }
  void paintContent(QPainter& painter) override {
    const double side = rowFont().pointSizeF();
    UI::Symbols::draw(painter, "xmark.circle.fill", UI::centred(QRectF(rect()), QSizeF(side, side)),
                      {.size = side, .color = color(DC::lightGray())});
  }

 private:
  std::function<void()> tap_;
};

EditorButton::EditorButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  using namespace UI::Build;
  setFocusPolicy(Qt::StrongFocus);
  // Building the box fills icon_, value_, description_ and clear_; apply dereferences them, so it
  // must not run before this.
  box_ = UI::Box::make(
      this, hstack({.spacing = 0},
                   symbol(props_.icon.value_or(""), {.size = rowFont().pointSizeF()}).into(icon_).padding(UI::Edges::trailing, 6).key("icon"),
                   vstack({.spacing = 4, .alignment = UI::Alignment::leading},
                          text(QString(), {.font = rowFont()}).into(value_),
                          text(QString(), {.font = rowFont()}).into(description_).key("description")),
                   spacer().key("spacer"),
                   control(clear_, [this] {
                     // Looked up at click time, so the action from the latest setProps runs; the
                     // copy stays alive even if that action replaces props_.
                     if (auto clear = props_.onClear) clear();
                   }).key("clear"))
                .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                .padding(UI::Edges::vertical, 6));
  hover_ = std::make_unique<UI::HoverTracker>(*this, [this](bool inside) {
    hovering_ = inside;
    apply(UI::Transaction::none());
  });
  apply(UI::Transaction::none());
}

EditorButton::~EditorButton() = default;

void EditorButton::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// The order matters: a focused row under the pointer gets the outline rather than the focus ring,
// and a selected one keeps its fill whether hovered or focused.
EditorButton::Background EditorButton::background() const {
  if (hovering_ && !props_.isSelected) return Background::outline;
  if (props_.isSelected) return Background::fill;
  if (hasFocus()) return Background::focusRing;
  return Background::none;
}

bool EditorButton::showsClearSymbol() const {
  return hasText() && props_.onClear && (hovering_ || props_.isSelected);
}
bool EditorButton::showsPlaceholder() const { return !hasText(); }

QColor EditorButton::iconTint() const {
  if (props_.iconColor) return color(*props_.iconColor);
  return color(hasText() ? DC::neutral() : DC::neutral().opacity(0.25));
}

QString EditorButton::shownText() const { return value_->text(); }
QWidget& EditorButton::clearSymbol() const { return *clear_; }

void EditorButton::apply(const UI::Transaction& tx) {
  if (props_.icon) icon_->setName(*props_.icon);
  icon_->setColor(iconTint(), UI::Transaction::none());
  box_->item("icon")->setShown(props_.icon.has_value(), tx);
  // An empty string counts as no text, so it shows the faint placeholder too.
  value_->setText(QString::fromStdString(hasText() ? *props_.text : props_.placeholder));
  value_->setColor(color(hasText() ? DC::neutral() : DC::neutral().opacity(0.25)), UI::Transaction::none());
  description_->setText(QString::fromStdString(props_.description.value_or("")));
  description_->setColor(color(DC::gray()), UI::Transaction::none());
  box_->item("description")->setShown(props_.description.has_value(), tx);
  box_->item("spacer")->setShown(props_.autoSizing, tx);
  box_->item("clear")->setShown(showsClearSymbol(), UI::Transaction::none());
  // The spacer and the width policy go together: with autoSizing the row takes spare width and the
  // spacer absorbs it; otherwise the row keeps to its size hint.
  setSizePolicy(props_.autoSizing ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Reads back what is shown, so an empty row is announced by its placeholder.
  setAccessibleName(value_->text());
  update();
}

void EditorButton::activated() {
  // Copied first, so an action that calls setProps does not destroy the function while it runs.
  if (auto tap = props_.onTap) tap();
  clearFocus();
}

void EditorButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void EditorButton::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  update();
}

void EditorButton::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

void EditorButton::paintContent(QPainter& painter) {
  // Half a unit in on each side keeps a 1-wide stroke inside the widget: at width 100 the line
  // runs from 0.5 to 99.5 and covers 0 to 100.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  switch (background()) {
    case Background::outline: {
      QPen pen(color(DC::border()), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
      pen.setMiterLimit(10);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
      break;
    }
    case Background::fill:
      painter.setPen(Qt::NoPen);
      painter.setBrush(color(DC::borderAlt()));
      painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
      break;
    case Background::focusRing: FocusBorder::paint(painter, frame); break;
    case Background::none: break;
  }
}

}  // namespace Vorna
