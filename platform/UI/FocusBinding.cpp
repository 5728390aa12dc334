/*
 * Ties an optional field number to whichever widget has Qt's focus. Changes come from two sides,
 * setField for the program and focusChanged for the application's signal, and both end in update,
 * which stores the value and tells the observers. While setField moves the focus, applying_ mutes
 * the signal handler, so the focus events it causes do not change the value on the way.
 */
#include "platform/UI/FocusBinding.hpp"

#include <QApplication>

#include <algorithm>

namespace Platform::UI {

FocusBindingBase::FocusBindingBase(QWidget& scope) : QObject(&scope), scope_(&scope) {
  connect(qApp, &QApplication::focusChanged, this, &FocusBindingBase::focusChanged);
}

FocusBindingBase::~FocusBindingBase() = default;

void FocusBindingBase::attachWidget(QWidget& widget, int field) {
  if (widget.focusPolicy() == Qt::NoFocus) widget.setFocusPolicy(Qt::StrongFocus);
  fields_.emplace_back(&widget, field);
}

void FocusBindingBase::setField(std::optional<int> field) {
  if (field == value_) return;
  applying_ = true;
  if (field) {
    for (auto& [w, f] : fields_) {
      if (w && f == *field) {
        w->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  } else if (QWidget* focus = QApplication::focusWidget(); focus != nullptr) {
    for (auto& [w, f] : fields_) {
      if (w && (w == focus || w->isAncestorOf(focus))) {
        focus->clearFocus();
        break;
      }
    }
  }
  applying_ = false;
  update(field);
}

Platform::Subscription FocusBindingBase::observeField(std::function<void(std::optional<int>, std::optional<int>)> observer) {
  auto entry = std::make_shared<std::function<void(std::optional<int>, std::optional<int>)>>(std::move(observer));
  observers_.push_back(entry);
  QPointer<FocusBindingBase> self(this);
  const auto* raw = entry.get();
  // The entry's address identifies it in the list, and the QPointer makes cancelling after the
  // binding is gone do nothing.
  return Platform::Subscription([self, raw] {
    if (FocusBindingBase* alive = self.data(); alive != nullptr) {
      auto& list = alive->observers_;
      list.erase(std::remove_if(list.begin(), list.end(), [raw](const auto& o) { return o.get() == raw; }), list.end());
    }
  });
}

void FocusBindingBase::update(std::optional<int> next) {
  if (next == value_) return;
  const auto old = std::exchange(value_, next);
  // Observers may subscribe or cancel while being told, so the loop runs over a copy whose shared
  // pointers keep each function alive.
  auto copy = observers_;
  for (auto& o : copy) (*o)(old, next);
}

void FocusBindingBase::focusChanged(QWidget*, QWidget* now) {
  if (applying_) return;
  std::optional<int> next;
  // The nearest attached ancestor wins, so focus in a child of an attached editor counts as that
  // editor's field, and focus outside the fields gives none.
  for (QWidget* w = now; w != nullptr && !next; w = w->parentWidget()) {
    for (auto& [widget, f] : fields_) {
      if (widget == w) {
        next = f;
        break;
      }
    }
  }
  if (now == nullptr && QApplication::activeWindow() == nullptr) {
    // The window lost activation (focus leaves with ActiveWindowFocusReason); it comes back to the
    // same field on reactivation, so the value stays.
    return;
  }
  update(next);
}

}  // namespace Platform::UI
