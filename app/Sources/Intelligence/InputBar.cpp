/*
 * Lays out a text field beside a send button and keeps the field's text, its height and the glow
 * in step. An edit refits the height and is reported through onChange; text from the owner comes
 * back through setProps, which writes it only when it differs. Return, caught by the event filter,
 * and the button both end in send, which calls onSend but leaves the field's text alone until the
 * owner passes new props.
 */
#include "app/Sources/Intelligence/InputBar.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/Text.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double glowWidth = 1.5;
QFont fieldFont() { return customFont(ZelCore::TextStyle::body); }
// Falls back to the key itself when there is no localized text for it.
QString barText(const char* key) { return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key)); }
}  // namespace

InputBar::InputBar(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  auto field = std::make_unique<QPlainTextEdit>();
  field_ = field.get();
  field_->setFrameShape(QFrame::NoFrame);
  field_->setPlaceholderText(barText("Message"));
  field_->setTabChangesFocus(true);
  field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field_->viewport()->setAutoFillBackground(false);
  field_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
  field_->setFont(fieldFont());
  // The filter sees key presses before the field does, which is what lets Return send instead of
  // inserting a line break.
  field_->installEventFilter(this);
  // fitHeight allows for the lines and two extra pixels only, so a document margin would take room
  // from the text.
  field_->document()->setDocumentMargin(0);
  UI::Accessibility::set(*field_, {.label = barText("Message"), .role = QAccessible::EditableText});
  connect(field_, &QPlainTextEdit::textChanged, this, [this] {
    fitHeight();
    const auto text = field_->toPlainText().toStdString();
    // Text equal to what the owner last passed is not reported. props_.text is not updated here;
    // it changes when the owner passes new props.
    if (text != props_.text && props_.onChange) props_.onChange(text);
  });
  UI::Box::make(
      this, hstack({.spacing = spacing, .alignment = UI::Alignment::center},
                   control(std::unique_ptr<QWidget>(std::move(field)))
                       .maxSize(UI::infinity)
                       .padding(UI::Insets{ZelCore::SpacingManager::small, ZelCore::SpacingManager::medium, ZelCore::SpacingManager::small,
                                           ZelCore::SpacingManager::medium})
                       .background([this](QPainter& painter, const QRectF& rect) {
                         RoundedBackground{.backgroundColor = DC::secondaryBackground(),
                                           .borderColor = DC::border(),
                                           .cornerRadius = fieldCornerRadius}
                             .paint(painter, rect, Theme::appearanceOf(this));
                       })
                       .overlay([this](QPainter& painter, const QRectF& rect) {
                         if (!sendFlash_) return;
                         const QColor accent = color(DC::customAccent());
                         QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
                         QColor start = accent;
                         start.setAlphaF(0.85F);
                         QColor end = accent;
                         end.setAlphaF(0.35F);
                         gradient.setColorAt(0, start);
                         gradient.setColorAt(1, end);
                         painter.setRenderHint(QPainter::Antialiasing);
                         painter.setPen(QPen(QBrush(gradient), glowWidth));
                         painter.setBrush(Qt::NoBrush);
                         // A pen is centred on its path, so the rectangle is drawn in by half the
                         // stroke, 0.75 on each side, to keep the full 1.5 within the field's
                         // bounds.
                         const double inset = glowWidth / 2;
                         painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), glowCornerRadius,
                                                 glowCornerRadius);
                       }),
                   control(send_, ZelIconButton::Props{.buttonStyle = IconButtonStyle::active,
                                                       .icon = "paperplane.fill",
                                                       .title = "Send",
                                                       .isTipEnabled = false,
                                                       .action = [this] { send(); }})
                       .fixedSize()));
  UI::Accessibility::set(*send_, {.label = barText("Send"), .role = QAccessible::Button});
  setFocusProxy(field_);
  fitHeight();
  // Loads the initial text by the same path as a later update. Signals are blocked there, so
  // onChange does not fire during construction.
  setProps(props_, UI::Transaction::none());
}

void InputBar::setProps(Props props, const UI::Transaction&) {
  props_ = std::move(props);
  // Without this comparison, the owner echoing back each keystroke would rewrite the document,
  // throwing the caret to the end and clearing the undo history.
  if (field_->toPlainText().toStdString() != props_.text) {
    // With signals blocked the textChanged handler does not run: the owner is not told of its own
    // text, and the height has to be refitted by hand below.
    const QSignalBlocker quiet(field_);
    field_->setPlainText(QString::fromStdString(props_.text));
    field_->moveCursor(QTextCursor::End);
    fitHeight();
  }
}

void InputBar::send() {
  // The trimmed view points into a temporary string that lives only until this condition has been
  // evaluated, so it must not be stored for later use.
  if (Platform::Text::trimmingWhitespaceAndNewlinesView(field_->toPlainText().toStdString()).empty()) return;
  if (props_.onSend) props_.onSend();
  // The Send button lets its focus go after a click; the keyboard goes back to the field, as after
  // Return, so the next message can be typed at once and Escape still reaches the chat.
  field_->setFocus(Qt::OtherFocusReason);
  sendFlash_ = true;
  // The number ties each timer to its send. With sends at 0 and 400 ms, the first timer fires at
  // 600, finds 1 against a count of 2 and does nothing; the second fires at 1000 and puts the glow
  // out.
  const int flash = ++flashes_;
  update();
  // Each send's own switch-off; a later send keeps the glow until its own.
  QTimer::singleShot(glowMilliseconds, this, [this, flash] {
    if (flash != flashes_) return;
    sendFlash_ = false;
    update();
  });
}

bool InputBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Only Shift lets the key through to the field, so Return with Control sends as well. The
    // event is consumed even when send refuses blank text, so no line break is added then either.
    if (isReturn && !(key->modifiers() & Qt::ShiftModifier)) {
      send();
      return true;
    }
  }
  return ControlWidget::eventFilter(watched, event);
}

void InputBar::fitHeight() {
  const QFontMetricsF metrics(field_->font());
  // Counts lines as displayed, since one paragraph may wrap over several; a block not yet laid out
  // counts as one. Paragraphs of 3 and 1 lines make 4, which at a line spacing of 20 gives a
  // height of 82. Eight lines are clamped to six, giving 122.
  int lines = 0;
  for (auto block = field_->document()->begin(); block.isValid(); block = block.next()) {
    lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
  }
  lines = std::clamp(lines, 1, maxVisibleLines);
  field_->setFixedHeight(static_cast<int>(std::ceil(metrics.lineSpacing() * lines)) + 2);
  // After the clamp this holds only at exactly six lines, where the text may be longer than the
  // field; below that everything fits and the bar stays off.
  field_->setVerticalScrollBarPolicy(lines >= maxVisibleLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // The bar keeps its ideal height; the conversation above takes the rest.
  setFixedHeight(field_->height() + static_cast<int>(2 * ZelCore::SpacingManager::small));
  updateGeometry();
}


// A new font changes both line height and wrapping, so the height is worked out again after the
// font is set.
void InputBar::textScaleChanged() {
  field_->setFont(fieldFont());
  fitHeight();
}

}  // namespace Vorna
