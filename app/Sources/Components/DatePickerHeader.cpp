/*
 * Builds the month title and three symbol buttons once, then only pushes new values into them. The
 * constructor hands the widgets to the box and keeps plain pointers to them; apply() carries the
 * props into those pointers, for the constructor and for setProps() alike. The header works out no
 * dates: a click runs the callback last given in the props, and the owner answers with new props.
 */
#include "app/Sources/Components/DatePickerHeader.hpp"

#include <QKeyEvent>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double buttonSide = 28;
QFont headerFont() { return customFont(TextStyle::body, FontWeight::medium); }
}  // namespace

// A symbol on a 28-point rounded square that fills while the pointer is over it.
class DatePickerHeader::SymbolButton final : public PaintedButton {
 public:
  // The button paints only a symbol, so `name` is what a screen reader has to go by. It starts
  // without a parent because the box takes it over later.
  SymbolButton(std::string symbol, QString name, ZelCore::ThemedColor hoverFill)
      : PaintedButton(ResizableButtonStyle::press(), nullptr), symbol_(std::move(symbol)), hoverFill_(hoverFill) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(name);
    hover_ = std::make_unique<UI::HoverTracker>(*this, [this](bool inside) {
      hovering_ = inside;
      update();
    });
  }
  // Runs on each apply(), so the callback and the colour are replaced together and the button does
  // not keep an outdated action.
  void set(std::function<void()> action, bool white) {
    action_ = std::move(action);
    white_ = white;
    update();
  }
  QSize sizeHint() const override {
    // A square that grows with the text: a line height of 17 gives 25, so 28 wins, while a line
    // height of 24 gives 32.
    const double side = std::max(buttonSide, lineHeight(headerFont()) + 8);
    return {static_cast<int>(side), static_cast<int>(side)};
  }

 protected:
  void activated() override {
    // Calling an empty std::function throws, so a button without an action does nothing.
    if (isEnabled() && action_) action_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Return and Enter act like a click and are accepted here, so they do not travel on to the
    // parent; other keys keep the base class's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      activated();
      event->accept();
      return;
    }
    PaintedButton::keyPressEvent(event);
  }
  void paintContent(QPainter& painter) override {
    const QRectF frame(rect());
    // The fill goes down first so that the focus ring and the symbol stay visible on top of it.
    if (hovering_ && isEnabled()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color(hoverFill_));
      painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
    }
    if (hasFocus()) FocusBorder::paint(painter, frame.adjusted(1, 1, -1, -1));
    // The symbol follows the title font: 13 points give a side of 14.3. The font must be sized in
    // points, since Qt reports -1 for one sized in pixels.
    const double side = headerFont().pointSizeF() * 1.1;
    UI::Symbols::draw(painter, symbol_, UI::centred(frame, QSizeF(side, side)),
                      {.size = side, .weight = QFont::Medium, .color = white_ ? Theme::white() : color(DC::neutral())});
  }

 private:
  std::string symbol_;
  ZelCore::ThemedColor hoverFill_;
  std::function<void()> action_;
  bool white_ = true;
  bool hovering_ = false;
  std::unique_ptr<UI::HoverTracker> hover_;  // goes first: its callback uses the members
};

DatePickerHeader::DatePickerHeader(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const auto make = [](std::string symbol, const char* key, ZelCore::ThemedColor fill) {
    return std::make_unique<SymbolButton>(std::move(symbol), QString::fromStdString(Platform::localized(key)), fill);
  };
  auto star = make("star", "Today", DC::gray().opacity(0.35));
  auto back = make("chevron.backward", "Previous Month", DC::gray().opacity(0.35));
  auto forward = make("chevron.forward", "Next Month", DC::borderHalf());
  // These pointers must be taken before the moves below, which leave the unique_ptrs empty.
  star_ = star.get();
  back_ = back.get();
  forward_ = forward.get();
  // This fills title_ and gives the star the key by which apply() and showsStar() find it, so
  // neither may run earlier.
  box_ = UI::Box::make(this, hstack({.spacing = 0},
                                    text(QString::fromStdString(props_.monthTitle), {.font = headerFont()}).into(title_),
                                    spacer(),
                                    control(std::move(star)).key("star"),
                                    control(std::move(back)),
                                    control(std::move(forward)))
                                 .padding(UI::Edges::horizontal, 4));
  apply(UI::Transaction::none());
}

DatePickerHeader::~DatePickerHeader() = default;

void DatePickerHeader::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// Expects title_, the three buttons and box_ to be set. Inside an overlay the title and symbols
// are white, elsewhere neutral.
void DatePickerHeader::apply(const UI::Transaction& tx) {
  title_->setText(QString::fromStdString(props_.monthTitle));
  if (props_.isInsideOverlay) {
    title_->setColor(Theme::white(), tx);
  } else {
    tint(*title_, DC::neutral(), tx);
  }
  star_->set(props_.onStarTap, props_.isInsideOverlay);
  back_->set(props_.onBackwardTap, props_.isInsideOverlay);
  forward_->set(props_.onForwardTap, props_.isInsideOverlay);
  back_->setEnabled(!props_.backwardDisabled);
  forward_->setEnabled(!props_.forwardDisabled);
  box_->item("star")->setShown(props_.showStar, tx);
}

QString DatePickerHeader::monthTitle() const { return title_->text(); }
bool DatePickerHeader::showsStar() const { return box_->item("star")->shown(); }
QWidget& DatePickerHeader::backButton() const { return *back_; }
QWidget& DatePickerHeader::forwardButton() const { return *forward_; }
QWidget& DatePickerHeader::starButton() const { return *star_; }

// Only the title stores a font. The buttons compute their size from headerFont() on request, so
// they just need the layout to ask again.
void DatePickerHeader::textScaleChanged() {
  title_->setFont(headerFont());
  star_->updateGeometry();
  back_->updateGeometry();
  forward_->updateGeometry();
}

}  // namespace Vorna
