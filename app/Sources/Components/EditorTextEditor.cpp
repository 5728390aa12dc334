/*
 * Wraps a growing text area in a framed form field with an optional leading image or icon. Edits
 * pass through the text binding to onChange, and the owner's text comes in through setProps, which
 * loads it when it differs from the previous props. Submission follows the loss of focus: Return
 * merely gives the focus up, and onSubmit is then called from focusMoved when a form focus state
 * is attached, or from the event filter when there is none. Edits, hover, focus and colour scheme
 * changes lead to restyle, which refreshes the colours and the leading mark.
 */
#include "app/Sources/Components/EditorTextEditor.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Symbols.hpp"
#include "platform/UI/TextBinding.hpp"
#include "platform/UI/DesktopSettings.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {

constexpr double editorImageSide = 16;

QFont editorFont() { return customFont(TextStyle::body); }

// A text area as tall as its lines, up to its limit, then scrolling.
class GrowingText final : public QPlainTextEdit {
 public:
  // A limit below 1 becomes 1, which also keeps the bounds of the clamp in sizeHint in order.
  explicit GrowingText(int limit) : limit_(std::max(1, limit)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ZelScrollBar::attach(*this);  // past the limit the text scrolls under the thin bar
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
  }
  void setLimit(int limit) {
    limit_ = std::max(1, limit);
    updateGeometry();
  }
  QSize sizeHint() const override {
    const double line = QFontMetricsF(font()).lineSpacing();
    int lines = 0;
    // A block not laid out yet reports 0 lines and still counts as one. With blocks of 1, 2 and 1
    // lines the sum is 4; a limit of 3 cuts it to 3, and at a line spacing of 16 the height is 16
    // * 3 + 2 = 50.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines += std::max(1, b.layout()->lineCount());
    lines = std::clamp(lines, 1, limit_);
    return {160, static_cast<int>(std::ceil(line * lines + 2))};
  }
  QSize minimumSizeHint() const override { return {20, sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    // A new width can wrap the text differently and so change the line count behind sizeHint.
    updateGeometry();
  }

 private:
  int limit_;
};

}  // namespace

EditorTextEditor::EditorTextEditor(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  // A live switch between light and dark resolves the kept colours again.
  connect(&Platform::UI::DesktopSettings::shared(), &Platform::UI::DesktopSettings::colorSchemeChanged, this,
          [this] { restyle(); });
  using namespace UI::Build;
  auto entry = std::make_unique<GrowingText>(props_.lineLimit);
  entry->setPlainText(QString::fromStdString(props_.sourceText));
  entry->setFont(editorFont());
  entry->installEventFilter(this);
  // Kept as a plain pointer, since the unique_ptr is moved into the box below.
  entry_ = entry.get();
  box_ = UI::Box::make(
      this, hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                   shape([this](QPainter& p, const QRectF& r) {
                     p.save();
                     // Multiplied, so a fade already set on the painter is kept: at 0.5 an empty
                     // editor draws the mark at 0.125. leadingOpacity reads binding_, which must
                     // therefore exist before the first paint.
                     p.setOpacity(p.opacity() * leadingOpacity());
                     if (props_.image) {
                       ZelIcon::paint(p, *props_.image, UI::centred(r, QSizeF(editorImageSide, editorImageSide)), Qt::white);
                     } else if (props_.icon) {
                       const double side = editorFont().pointSizeF();
                       UI::Symbols::draw(p, *props_.icon, UI::centred(r, QSizeF(side, side)),
                                         {.size = side, .color = color(DC::neutral())});
                     }
                     p.restore();
                   },
                         QSizeF(editorImageSide, editorImageSide))
                       .frame(editorImageSide, editorImageSide)
                       .key("leading"),
                   control(std::move(entry)).maxSize(UI::infinity))
                .padding(UI::Edges::horizontal, 6)
                .padding(UI::Edges::vertical, 6));
  binding_ = new UI::TextBinding(*entry_, [this](const QString& text) {
    if (auto change = props_.onChange) change(text.toStdString());
    restyle();
  });
  hover_ = std::make_unique<UI::HoverTracker>(*this, [this](bool inside) {
    hovering_ = inside;
    restyle();
  });
  setProps(props_, UI::Transaction::none());
}

EditorTextEditor::~EditorTextEditor() = default;

void EditorTextEditor::setProps(Props props, const UI::Transaction&) {
  // Only a change of the owner's text is taken over: the owner passes its value on every render,
  // and a value dropped while focused is not applied later.
  const bool sourceChanged = !seeded_ || props.sourceText != props_.sourceText;
  // The constructor passes props_ back in, so the comparison alone would see no change; the unset
  // flag is what loads the first text.
  seeded_ = true;
  props_ = std::move(props);
  // Attached once: a focus state may first arrive in a later call, but after that another one is
  // not taken up.
  if (!attached_ && props_.focusState != nullptr) {
    props_.focusState->attach(*entry_, props_.field);
    focusWatch_ = props_.focusState->observe(
        [this](std::optional<FieldType> old, std::optional<FieldType> now) { focusMoved(old, now); });
    focus_ = props_.focusState;
    attached_ = true;
  }
  entry_->setPlaceholderText(QString::fromStdString(props_.placeholder));
  entry_->setAccessibleName(QString::fromStdString(props_.placeholder));
  static_cast<GrowingText*>(entry_)->setLimit(props_.lineLimit);
  if (sourceChanged) binding_->setSource(QString::fromStdString(props_.sourceText));
  restyle();
}

std::string EditorTextEditor::text() const { return binding_->text().toStdString(); }

bool EditorTextEditor::isFocused() const {
  if (focus_) return focus_->value() == props_.field;
  return entry_->hasFocus();
}

bool EditorTextEditor::showsOutline() const { return hovering_ && !isFocused(); }
bool EditorTextEditor::showsFocusFill() const { return isFocused(); }
double EditorTextEditor::placeholderOpacity() const { return binding_->text().isEmpty() ? 0.25 : 0.0; }
double EditorTextEditor::leadingOpacity() const { return binding_->text().isEmpty() ? 0.25 : 1.0; }

std::optional<std::string> EditorTextEditor::leadingKind() const {
  // An image wins over an icon when both are set, in the same order as the drawing code in the
  // constructor.
  if (props_.image) return "image";
  if (props_.icon) return "icon";
  return std::nullopt;
}

// Once per loss of the focus, whatever took it: a submit, a click elsewhere, another field.
void EditorTextEditor::focusMoved(std::optional<FieldType> old, std::optional<FieldType> now) {
  restyle();
  // If the focus goes from one field to a second, the first editor submits, the second stops here,
  // and a third, being neither old nor now, does nothing but restyle.
  if (now == props_.field) return;
  if (old == props_.field) {
    if (auto submitted = props_.onSubmit) submitted(text());
  }
}

void EditorTextEditor::restyle() {
  box_->item("leading")->setShown(leadingKind().has_value(), UI::Transaction::none());
  // Resolved again here, as the appearance is only known once the editor sits in its window.
  QPalette palette = entry_->palette();
  palette.setColor(QPalette::Text, color(props_.textColor));
  QColor hint = palette.color(QPalette::Text);
  // This replaces the alpha rather than scaling it, so the hint is at 0.25 even for a translucent
  // text colour.
  hint.setAlphaF(0.25);
  palette.setColor(QPalette::PlaceholderText, hint);
  entry_->setPalette(palette);
  update();
  box_->update();
}

void EditorTextEditor::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  restyle();
}

bool EditorTextEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry_) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      if (enter && (key->modifiers() & Qt::ShiftModifier)) {
        // Inserted by hand and consumed, as Qt's own Shift+Return puts in a line separator instead
        // of starting a new block.
        entry_->insertPlainText(QStringLiteral("\n"));
        return true;
      }
      if (enter) {
        // Return submits by giving up the focus; the focus change reports the text.
        if (focus_) {
          focus_->set(std::nullopt);
        } else {
          entry_->clearFocus();
        }
        return true;
      }
    } else if (event->type() == QEvent::FocusIn) {
      // Set on arrival and cleared by a submission, so one stay in the entry submits at most once.
      // A window switch leaves it set: after coming back, a click elsewhere still submits.
      hadFocus_ = true;
      restyle();
    } else if (event->type() == QEvent::FocusOut) {
      restyle();
      // Without a form binding the entry's own focus decides; switching windows submits nothing.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // With a form state attached focusMoved reports the text, so this branch stays out to avoid
      // a second onSubmit.
      if (!focus_ && hadFocus_ && reason != Qt::ActiveWindowFocusReason &&
          reason != Qt::PopupFocusReason) {
        hadFocus_ = false;
        if (auto submitted = props_.onSubmit) submitted(text());
      }
    }
  }
  return ControlWidget::eventFilter(watched, event);
}

void EditorTextEditor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The outline and the fill exclude each other, as showsOutline requires the editor to be
  // unfocused.
  if (showsOutline()) {
    QPen pen(color(DC::border()), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
  }
  if (showsFocusFill()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(DC::borderAlt()));
    painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
  }
}

}  // namespace Vorna
