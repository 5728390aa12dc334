#include "app/Sources/Components/ModalButtonsView.hpp"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QShortcut>

#include "platform/UI/StackLayout.hpp"

namespace Vorna {

namespace UI = Platform::UI;

ModalButtonsView::ModalButtonsView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  auto* row = new UI::StackLayout(UI::StackLayout::Kind::horizontal, {.spacing = 8}, this);
  row->addSpacer();
  if (props_.secondaryButtonTitle && props_.secondaryButtonAction) {
    const bool cancel = props_.secondaryButtonTitle->key == "Cancel";
    secondary_ = new AlertButton({.title = *props_.secondaryButtonTitle, .style = AlertActionStyle::standard,
                                  .hint = cancel ? AlertButton::KeyHint::escape : AlertButton::KeyHint::none,
                                  .action = props_.secondaryButtonAction},
                                 this);
    row->add(secondary_);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { props_.secondaryButtonAction(); });
  }
  if (props_.primaryButtonTitle && props_.primaryButtonAction) {
    primary_ = new AlertButton({.title = *props_.primaryButtonTitle,
                                .style = props_.isDestructive ? AlertActionStyle::destructive : AlertActionStyle::primary,
                                .hint = AlertButton::KeyHint::returnKey,
                                .action = props_.primaryButtonAction},
                               this);
    primary_->setEnabled(!props_.isDisabled);
    if (props_.isDisabled) {
      auto* dim = new QGraphicsOpacityEffect(primary_);
      dim->setOpacity(0.75);
      primary_->setGraphicsEffect(dim);
    }
    row->add(primary_);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
      auto* confirm = new QShortcut(QKeySequence(key), this);
      connect(confirm, &QShortcut::activated, this, [this] {
        if (!props_.isDisabled) props_.primaryButtonAction();
      });
    }
  }
}

void ModalButtonsView::keyPressEvent(QKeyEvent* event) { ControlWidget::keyPressEvent(event); }

}  // namespace Vorna
