#pragma once

// Keeps a text entry and its owner's value in step without echoes. The entry edits its own text
// and reports each edit by the user; the owner's value comes back as the source text:
// - while the entry has keyboard focus, a new source text is dropped (the user's text wins; the
//   dropped value is not applied later, only a further change is);
// - a source text equal to the entry's (canonically equivalent counts as equal) changes nothing,
//   so the cursor and selection stay;
// - otherwise the entry takes it, and that change is not reported as an edit.
// QLineEdit reports edits through textEdited (the user's only); QPlainTextEdit through
// textChanged while no source text is being applied.
//
//   UI::bindText(host_, *title_, store_, [](const State& s) { return s.task.title; },
//                [this](const QString& t) { store_->send(UpdateTask{t.toStdString()}); });

#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {

class TextBinding final : public QObject {
  Q_OBJECT
 public:
  // Children of the entry.
  TextBinding(QLineEdit& edit, std::function<void(const QString&)> onEdit);
  TextBinding(QPlainTextEdit& edit, std::function<void(const QString&)> onEdit);

  // The owner's value, by the rules above.
  void setSource(const QString& text);
  QString text() const;
  bool applyingSource() const { return applying_; }

 private:
  void edited(const QString& text);
  bool focused() const;

  QPointer<QLineEdit> line_;
  QPointer<QPlainTextEdit> plain_;
  std::function<void(const QString&)> onEdit_;
  bool applying_ = false;
};

namespace detail {
inline QString toQString(const QString& s) {
  return s;
}
inline QString toQString(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace detail

// Seeds the entry from the projection now (no edit is reported), then follows it through `host`.
template <class Entry, class Src, class Proj>
requires std::is_same_v<Entry, QLineEdit> || std::is_same_v<Entry, QPlainTextEdit> TextBinding&
bindText(ViewHost& host, Entry& edit, Src& src, Proj proj,
         std::function<void(const QString&)> onEdit) {
  auto* binding = new TextBinding(edit, std::move(onEdit));  // owned by the entry
  QPointer<TextBinding> guard(binding);
  host.bind(src, std::move(proj), [guard](const auto& value, const Transaction&) {
    if (guard)
      guard->setSource(detail::toQString(value));
  });
  return *binding;
}

}  // namespace Platform::UI
