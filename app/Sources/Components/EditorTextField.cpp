/*
 * Wraps one of two toolkit editors, chosen once in the constructor, behind a single binding, so
 * the other methods can use `entry()` and `binding_` without asking which one exists. Props come
 * in through `setProps`, which the constructor also runs to finish its set-up; typing arrives
 * through the binding's callback, and Return and focus changes through the event filter on the
 * entry. A change of props, text, hover or focus ends in `restyle`, which works out the entry's
 * colours and which items show. The border and the fill are not stored: `paintEvent` derives them
 * from the current state.
 */
#include "app/Sources/Components/EditorTextField.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cmath>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Symbols.hpp"
#include "platform/UI/TextBinding.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {

constexpr double fieldImageSide = 16;
constexpr double errorBorderWidth = 1.2;
constexpr double borderWidth = 1.0;

QFont entryFont() { return customFont(TextStyle::body); }

// A wrapping entry of one logical line: it grows line by line up to its limit, and a pasted line
// break becomes a space.
class WrappingEntry final : public QPlainTextEdit {
 public:
  // A limit below 1 is raised to 1 here and in `setLineLimit`, because `sizeHint` clamps to the
  // range 1 to `lineLimit_` and std::clamp is undefined when the upper bound is below the lower.
  explicit WrappingEntry(int lineLimit) : lineLimit_(std::max(1, lineLimit)) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves on to the next field of the form instead of typing a tab character.
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    // The fixed vertical policy makes the layout use exactly the height from `sizeHint`, which is
    // how the entry grows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // `sizeHint` counts only text lines plus 2 points; a document margin would take height that it
    // does not allow for.
    document()->setDocumentMargin(0);
    // Layouts keep the last size hint, so each edit has to announce that the height may have
    // changed.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
  }
  void setLineLimit(int limit) {
    lineLimit_ = std::max(1, limit);
    updateGeometry();
  }
  QSize sizeHint() const override {
    const double line = QFontMetricsF(font()).lineSpacing();
    int lines = 0;
    // Counts the lines as wrapped, not just the blocks; a block that has not been laid out yet
    // reports 0 lines and counts as one. With a line spacing of 17.5 and a limit of 5, three lines
    // give 17.5 * 3 + 2 = 54.5, so 55, while eight lines are held at five and give 90.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines += std::max(1, b.layout()->lineCount());
    lines = std::clamp(lines, 1, lineLimit_);
    return {120, static_cast<int>(std::ceil(line * lines + 2))};
  }
  // The minimum height equals the preferred one, so a tight layout can narrow the entry but not
  // cut off its lines.
  QSize minimumSizeHint() const override { return {20, sizeHint().height()}; }

 protected:
  void insertFromMimeData(const QMimeData* source) override {
    QString text = source->text();
    // The pair goes first: replaced one character at a time, a single "\r\n" would turn into two
    // spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar('\n'), QChar(' '));
    text.replace(QChar('\r'), QChar(' '));
    insertPlainText(text);
  }
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently, so the line count behind `sizeHint` may have changed
    // although the text has not.
    updateGeometry();
  }

 private:
  int lineLimit_;
};

void makePlain(QWidget& entry) {
  QPalette palette = entry.palette();
  // The entry lies on top of the field, so an opaque base would hide the focus fill that
  // `paintEvent` draws beneath it.
  palette.setColor(QPalette::Base, Qt::transparent);
  entry.setPalette(palette);
  entry.setAutoFillBackground(false);
  entry.setAttribute(Qt::WA_MacShowFocusRect, false);
}

}  // namespace

// The trailing "xmark" that clears the field; it takes no focus.
class EditorTextField::ClearMark final : public PaintedButton {
 public:
  explicit ClearMark(std::function<void()> tap) : PaintedButton(ResizableButtonStyle::press(), nullptr), tap_(std::move(tap)) {
    // If a click moved the focus here, the entry would lose it, and the user would have to click
    // back into the field to go on typing.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(Platform::localized("Clear")));
  }
  QSize sizeHint() const override {
    // The clickable square is as high as a text line, while the glyph in `paintContent` is sized
    // by the font's point size.
    const int side = static_cast<int>(std::ceil(lineHeight(entryFont())));
    return {side, side};
  }

 protected:
  void activated() override {
    if (tap_) tap_();
  }
  void paintContent(QPainter& painter) override {
    const double side = entryFont().pointSizeF();
    UI::Symbols::draw(painter, "xmark", UI::centred(QRectF(rect()), QSizeF(side, side)),
                      {.size = side, .color = color(DC::lightGray())});
  }

 private:
  std::function<void()> tap_;
};

EditorTextField::EditorTextField(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  std::unique_ptr<QWidget> entry;
  // Masking wins over the line limit, as only QLineEdit has an echo mode: a secured field with a
  // limit of 5 still gets a single line. Exactly one of `line_` and `plain_` is set here and stays
  // so for the field's life.
  if (props_.securedField || props_.lineLimit <= 1) {
    auto line = std::make_unique<QLineEdit>();
    line->setFrame(false);
    line->setEchoMode(props_.securedField ? QLineEdit::Password : QLineEdit::Normal);
    line->setText(QString::fromStdString(props_.sourceText));
    // The plain pointer stays valid after the moves below, which hand over ownership but leave the
    // widget where it is.
    line_ = line.get();
    entry = std::move(line);
  } else {
    auto plain = std::make_unique<WrappingEntry>(props_.lineLimit);
    plain->setPlainText(QString::fromStdString(props_.sourceText));
    plain_ = plain.get();
    entry = std::move(plain);
  }
  makePlain(*entry);
  entry->setFont(entryFont());
  entry->installEventFilter(this);
  box_ = UI::Box::make(
      this, hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                   shape([this](QPainter& p, const QRectF& r) {
                     // An image takes precedence when both an image and an icon are given.
                     if (props_.image) {
                       p.save();
                       // Multiplied with the painter's own opacity so that a fade already in
                       // progress is kept: at 0.5, an empty field's image is drawn at 0.5 * 0.25 =
                       // 0.125.
                       p.setOpacity(p.opacity() * leadingImageOpacity());
                       ZelIcon::paint(p, *props_.image, UI::centred(r, QSizeF(fieldImageSide, fieldImageSide)), Qt::white);
                       p.restore();
                     } else if (props_.icon) {
                       const double side = entryFont().pointSizeF();
                       UI::Symbols::draw(p, *props_.icon, UI::centred(r, QSizeF(side, side)),
                                         {.size = side, .color = leadingSymbolColor()});
                     }
                   },
                         QSizeF(fieldImageSide, fieldImageSide))
                       .frame(fieldImageSide, fieldImageSide)
                       .key("leading"),
                   control(std::move(entry)).maxSize(UI::infinity),
                   control(clear_, [this] {
                     // Runs a copy, since the owner may answer with `setProps`, which replaces the
                     // stored function while it is still running.
                     if (auto clear = props_.onClear) clear();
                   }).key("clear"))
                .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                .padding(UI::Edges::vertical, 6));
  const auto onEdit = [this](const QString& text) { edited(text); };
  // Made after the entry got its first text, so that text cannot reach `edited` as if the user had
  // typed it.
  binding_ = line_ != nullptr ? new UI::TextBinding(*line_, onEdit) : new UI::TextBinding(*plain_, onEdit);
  // Comes after the box and the binding because the callback runs `restyle`, which uses both.
  hover_ = std::make_unique<UI::HoverTracker>(*this, [this](bool inside) {
    hovering_ = inside;
    restyle();
  });
  // The parameter is taken by value, so `props_` is copied before being assigned to itself. With
  // `seeded_` still false, this first call always passes the text to the binding.
  setProps(props_, UI::Transaction::none());
}

// Defined here, where HoverTracker is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
EditorTextField::~EditorTextField() = default;

QWidget& EditorTextField::entry() const {
  if (line_ != nullptr) return *line_;
  return *plain_;
}
QWidget& EditorTextField::clearMark() const { return *clear_; }

void EditorTextField::setProps(Props props, const UI::Transaction&) {
  // Only a change of the owner's text is taken over: the owner passes its value on every render,
  // and a value dropped while focused is not applied later.
  const bool sourceChanged = !seeded_ || props.sourceText != props_.sourceText;
  seeded_ = true;
  // The old text has to be compared before this line, or every new text would look unchanged.
  props_ = std::move(props);
  // Joins the first focus binding it is given and keeps it; attaching on every render would
  // register the entry and its observer again.
  if (!attached_ && props_.focusState != nullptr) {
    props_.focusState->attach(entry(), props_.field);
    focusWatch_ = props_.focusState->observe([this](auto, auto) { restyle(); });
    focus_ = props_.focusState;
    attached_ = true;
  }
  const QString placeholder = QString::fromStdString(props_.placeholder);
  if (line_ != nullptr) {
    line_->setPlaceholderText(placeholder);
    line_->setEchoMode(props_.securedField ? QLineEdit::Password : QLineEdit::Normal);
  } else {
    plain_->setPlaceholderText(placeholder);
    // The cast holds because the constructor is the only place that sets `plain_`, and it makes a
    // WrappingEntry.
    static_cast<WrappingEntry*>(plain_)->setLineLimit(props_.lineLimit);
  }
  // The field is named by its placeholder.
  entry().setAccessibleName(placeholder);
  if (sourceChanged) binding_->setSource(QString::fromStdString(props_.sourceText));
  // Runs last, since the clear mark and the leading colours depend on the text and on the props
  // taken over above.
  restyle();
}

// Reads the entry's own copy, which can differ from `props_.sourceText` while the user is editing.
std::string EditorTextField::text() const { return binding_->text().toStdString(); }

bool EditorTextField::isFocused() const {
  // The form's value decides, not the widget's focus. Without a binding, or once it has been
  // destroyed and the QPointer is null, the entry's own focus is used.
  if (focus_) return focus_->value() == props_.field;
  return entry().hasFocus();
}

bool EditorTextField::showsClearMark() const {
  return props_.onClear && props_.clearButton && !binding_->text().isEmpty() && (hovering_ || isFocused());
}

std::optional<std::pair<double, QColor>> EditorTextField::border() const {
  // The error is tested first, so it shows whether or not the field is hovered or focused; the
  // hover border gives way to the focus fill.
  if (props_.textFieldState == TextFieldState::error) return std::pair{errorBorderWidth, color(DC::red())};
  if (hovering_ && !isFocused()) return std::pair{borderWidth, color(DC::border())};
  return std::nullopt;
}

bool EditorTextField::showsFocusFill() const { return isFocused(); }

QColor EditorTextField::leadingSymbolColor() const {
  return binding_->text().isEmpty() ? color(DC::lightGray()) : color(DC::neutral());
}

double EditorTextField::leadingImageOpacity() const { return binding_->text().isEmpty() ? 0.25 : 1.0; }

void EditorTextField::restyle() {
  // The text colour is resolved again here, as the appearance is only known once the field sits
  // in its window (an editor made for the tray gets its place after it is built).
  QPalette palette = entry().palette();
  palette.setColor(QPalette::Text, color(props_.textColor));
  // The toolkit's placeholder is the light palette's text at half opacity: lost on a dark field.
  palette.setColor(QPalette::PlaceholderText, color(DC::gray()));
  entry().setPalette(palette);
  box_->item("leading")->setShown(props_.image.has_value() || props_.icon.has_value(), UI::Transaction::none());
  box_->item("clear")->setShown(showsClearMark(), UI::Transaction::none());
  update();
  // The leading shape reads its colour and opacity while painting, so the box has to paint again
  // when the text becomes empty or stops being empty.
  box_->update();
}

void EditorTextField::edited(const QString& text) {
  // Calls a copy, as the owner may pass new props from inside the callback. The restyle afterwards
  // brings up the clear mark with the first character typed.
  if (auto change = props_.onChange) change(text.toStdString());
  restyle();
}

void EditorTextField::submit() {
  // The text is reported before the focus is given up, so the owner has it by the time the form's
  // focus observers run.
  if (auto submitted = props_.onSubmit) submitted(text());
  if (focus_) {
    focus_->set(std::nullopt);
  } else {
    entry().clearFocus();
  }
}

bool EditorTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &entry()) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        submit();
        // Consuming the key keeps the wrapping entry to one logical line, as Return would
        // otherwise start a new block. Modifiers are not looked at, so Shift+Return submits as
        // well.
        return true;
      }
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      // A field without a focus binding has no observer, so this is where it learns that its focus
      // changed.
      restyle();
    }
  }
  return ControlWidget::eventFilter(watched, event);
}

// A live switch between light and dark, or a pinned appearance, resolves the kept colours again.
void EditorTextField::appearanceChanged() { restyle(); }

void EditorTextField::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  restyle();
}

void EditorTextField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so the inset is half the widest border: 1.2 / 2 = 0.6 keeps the
  // error border within the widget. A thicker border would need a larger inset.
  const QRectF frame = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
  if (const auto b = border()) {
    QPen pen(b->second, b->first, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
  }
  // Not an alternative to the border: a focused field in the error state gets both, with the fill
  // painted second.
  if (showsFocusFill()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(DC::borderAlt()));
    painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
  }
}

}  // namespace Vorna
