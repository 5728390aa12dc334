#include "platform/UI/Slot.hpp"

#include <QLayout>

#include "platform/UI/StackLayout.hpp"

namespace Platform::UI {

namespace {

// The stack that places `w` in its parent's layout tree, if one does.
StackLayout* stackPlacing(QLayout* layout, const QWidget* w) {
  if (layout == nullptr)
    return nullptr;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w)
      return dynamic_cast<StackLayout*>(layout);
    if (auto* found = stackPlacing(item->layout(), w))
      return found;
  }
  return nullptr;
}

}  // namespace

// Holds the current child, filling it, and the children still leaving.
class SlotBase::Host final : public QWidget {
 public:
  Host()
      : layout_(new StackLayout(StackLayout::Kind::overlay,
                                {.spacing = 0, .alignment = Alignment::fill}, this)) {}

  StackLayout& stack() const { return *layout_; }
  QPointer<QWidget> current;
  Transition currentTransition = Transition::opacity();

 private:
  StackLayout* layout_;  // owned by the widget
};

SlotBase::SlotBase(QWidget& owner, Transition transition) : transition_(std::move(transition)) {
  auto host = std::make_unique<Host>();
  host->setParent(&owner);
  host->hide();  // empty until a child is shown
  host_ = host.get();
  unplaced_ = std::move(host);
}

SlotBase::~SlotBase() = default;

Build::Node SlotBase::item() {
  if (unplaced_)
    return Build::control(std::move(unplaced_));
  return Build::spacer(0);  // already placed: a second place would steal the widget
}

QWidget* SlotBase::widget() const {
  return host_.data();
}

QWidget* SlotBase::currentWidget() const {
  return host_ ? host_->current.data() : nullptr;
}

void SlotBase::swap(std::unique_ptr<QWidget> next, const Transaction& tx,
                    const Transition& transition) {
  if (!host_)
    return;
  Host& host = *host_;
  QPointer<QWidget> old = host.current;
  const Transition oldTransition = host.currentTransition;
  QWidget* incoming = next.release();
  host.current = incoming;
  host.currentTransition = transition;
  if (incoming != nullptr) {
    ++made_;
    incoming->setParent(&host);  // owned by the slot's widget
    incoming->hide();
    host.stack().add(incoming,
                     {.alignment = Alignment::fill, .verticalAlignment = Alignment::fill});
    host.setSizePolicy(incoming->sizePolicy());
  }
  const auto dispose = [old] {
    if (old)
      old->deleteLater();
  };

  StackLayout* outer =
      stackPlacing(host.parentWidget() ? host.parentWidget()->layout() : nullptr, &host);
  TransactionScope scope(tx);
  if (old && incoming != nullptr) {
    // A swap in place: the slot's own stack fades one out and the other in.
    host.stack().setShown(old, false, tx, oldTransition, dispose);
    host.stack().setShown(incoming, true, tx, transition);
  } else if (incoming != nullptr) {
    // The slot comes in as a whole.
    incoming->show();
    if (outer != nullptr) {
      outer->setShown(&host, true, tx, transition);
    } else {
      host.show();
    }
  } else if (old) {
    if (outer != nullptr) {
      outer->setShown(&host, false, tx, oldTransition, dispose);
    } else {
      host.hide();
      dispose();
    }
    // Its snapshot is taken: hidden now, so a child shown before it is gone is alone.
    if (old)
      old->hide();
  }
  host.updateGeometry();
  if (QWidget* parent = host.parentWidget();
      parent != nullptr && parent->layout() != nullptr && parent->isVisible()) {
    parent->layout()->activate();  // siblings move under tx
  }
}

}  // namespace Platform::UI
