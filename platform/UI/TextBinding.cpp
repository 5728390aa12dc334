/*
 * Passes text both ways between an entry and its owner. User edits arrive by signal at edited(),
 * which calls the owner back; setSource() writes the owner's value into the entry and raises a
 * flag meanwhile, so that edited() drops the signal this causes.
 */
#include "platform/UI/TextBinding.hpp"

namespace Platform::UI {

namespace {
bool sameText(const QString& a, const QString& b) {
  // The plain comparison comes first and spares normalizing in the usual case; a precomposed
  // accented letter equals its base letter plus combining accent.
  return a == b ||
         a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}
}  // namespace

TextBinding::TextBinding(QLineEdit& edit, std::function<void(const QString&)> onEdit)
    : QObject(&edit), line_(&edit), onEdit_(std::move(onEdit)) {
  connect(&edit, &QLineEdit::textEdited, this, &TextBinding::edited);
}

TextBinding::TextBinding(QPlainTextEdit& edit, std::function<void(const QString&)> onEdit)
    : QObject(&edit), plain_(&edit), onEdit_(std::move(onEdit)) {
  connect(&edit, &QPlainTextEdit::textChanged, this, [this] {
    if (plain_)
      edited(plain_->toPlainText());
  });
}

QString TextBinding::text() const {
  if (line_)
    return line_->text();
  if (plain_)
    return plain_->toPlainText();
  return {};
}

bool TextBinding::focused() const {
  const QWidget* w = line_ ? static_cast<QWidget*>(line_.data()) : plain_.data();
  return w != nullptr && w->hasFocus();
}

void TextBinding::setSource(const QString& text) {
  if (focused() || sameText(text, this->text()))
    return;
  // setPlainText() emits textChanged before it returns, so the flag has to cover the call.
  applying_ = true;
  if (line_)
    line_->setText(text);
  if (plain_)
    plain_->setPlainText(text);
  applying_ = false;
}

void TextBinding::edited(const QString& text) {
  if (applying_ || !onEdit_)
    return;
  auto onEdit = onEdit_;  // the owner may rebind while handling the edit
  onEdit(text);
}

}  // namespace Platform::UI
