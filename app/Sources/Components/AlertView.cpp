/*
 * Builds a confirmation dialog as one box layout and keeps it in step with its Props. The
 * constructor creates the labels and buttons; apply() then writes the texts, styles and optional
 * parts, both there and after each setProps. Button clicks and key presses on the view end in
 * cancel() or confirm(), which read the callbacks from props_ at that moment. present() puts the
 * same view in a sheet and adds the sheet's closing to the dismiss callback before the view takes
 * the Props.
 */
#include "app/Sources/Components/AlertView.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
constexpr double dialogPadding = 32;
constexpr double appIconSize = 40;
constexpr double descriptionMaxWidth = 420;

QString textOf(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or("")); }

std::unique_ptr<QLabel> label(const QFont& font) {
  auto l = std::make_unique<QLabel>();
  l->setFont(font);
  l->setWordWrap(true);
  return l;
}

// An unchanged text returns early, so repeated apply() calls don't touch the label. The accessible
// name is set along with the text and so stays equal to it.
void setLabel(QLabel& l, const QString& s) {
  if (l.text() == s) return;
  l.setText(s);
  l.setAccessibleName(s);
}
}  // namespace

AlertView::AlertView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setFocusPolicy(Qt::StrongFocus);
  // Building the box fills title_, description_, cancel_ and action_, so the tints and apply()
  // have to come after it. The button props given here are only a start; apply() replaces them.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::large, .alignment = UI::Alignment::leading},
             shape([](QPainter& p, const QRectF& r) { VornaImages("app-icon-image").draw(p, r); }, QSizeF(appIconSize, appIconSize))
                 .accessibility({.hidden = true}),
             vstack({.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::leading},
                    control(label(customFont(TextStyle::title3))).into(title_),
                    control(label(QFont())).into(description_).maxSize(descriptionMaxWidth).key("description"),
                    content_.item())
                 .align(UI::Alignment::fill),
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                    spacer(),
                    control(cancel_, AlertButton::Props{.title = "Cancel",
                                                        .style = AlertActionStyle::standard,
                                                        .hint = AlertButton::KeyHint::escape,
                                                        .action = [this] { cancel(); }}),
                    control(action_, AlertButton::Props{.hint = AlertButton::KeyHint::returnKey, .action = [this] { confirm(); }}))
                 .align(UI::Alignment::fill))
          .padding(dialogPadding)
          .background([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::background())); }));
  tint(*title_, DC::neutral());
  tint(*description_, DC::gray());
  apply(UI::Transaction::none());
}

void AlertView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void AlertView::apply(const UI::Transaction& tx) {
  setLabel(*title_, textOf(props_.title));
  setLabel(*description_, props_.description ? textOf(*props_.description) : QString());
  // The description stays in the layout and is only hidden, so a later setProps can bring it back
  // under the same key.
  box_->item("description")->setShown(props_.description.has_value(), tx);
  cancel_->setProps({.title = props_.cancelTitle,
                     .style = AlertActionStyle::standard,
                     .hint = AlertButton::KeyHint::escape,
                     .action = [this] { cancel(); }},
                    tx);
  action_->setProps({.title = props_.action.title,
                     .style = props_.action.style,
                     .hint = AlertButton::KeyHint::returnKey,
                     .action = [this] { confirm(); }},
                    tx);
  if (props_.content) {
    content_.show(props_.content->key, props_.content->make, tx);
  } else {
    content_.clear(tx);
  }
}

// Each callback is copied to a local before it runs, so one that calls setProps doesn't destroy
// the function being executed. onCancel goes first, and dismiss is looked up only after it
// returns.
void AlertView::cancel() {
  if (auto onCancel = props_.onCancel) onCancel();
  if (auto dismiss = props_.dismiss) dismiss();
}

void AlertView::confirm() {
  if (auto handler = props_.action.handler) handler();
}

void AlertView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancel();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    confirm();
  } else {
    // Other keys go to the base class, and the early return leaves it to decide whether they are
    // accepted.
    ControlWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

void AlertView::present(QWidget& anyWidgetInWindow, Props props) {
  // The dismiss callback has to exist before presentSheet returns the sheet's handle, so it shares
  // this empty one, which the assignment below fills in.
  auto handle = std::make_shared<UI::SheetHandle>();
  auto userDismiss = props.dismiss;
  props.dismiss = [handle, userDismiss] {
    handle->dismiss();
    if (userDismiss) userDismiss();
  };
  // Copied out before props is moved into the view, because the sheet's own Return and Escape
  // closures need them too.
  auto onCancel = props.onCancel;
  auto handler = props.action.handler;
  auto view = std::make_unique<AlertView>(std::move(props));
  view->resize(view->sizeHint());
  // Escape and Return reach the sheet through the overlay host, as in every sheet.
  *handle = UI::OverlayHost::of(anyWidgetInWindow)
                .presentSheet(std::move(view), {.closesOnEscape = true,
                                                .defaultAction = [handler] { if (handler) handler(); },
                                                .onDismiss = [onCancel](UI::DismissReason reason) {
                                                  // Only Escape runs onCancel here. The Cancel button
                                                  // has already run it in cancel(), and doing so on
                                                  // every dismissal would report it twice.
                                                  if (reason == UI::DismissReason::escape && onCancel) onCancel();
                                                }});
}

}  // namespace Vorna
