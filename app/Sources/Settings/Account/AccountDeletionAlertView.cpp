/*
 * Shows a dialog that asks for the password before an account is deleted, and passes the answer to
 * the callbacks in its props. What is visible and enabled follows from two pieces of state:
 * props_, replaced by the owner through setProps, and typed_, the password text as last reported
 * by the field. A change to either runs apply, which brings the widgets into line. Buttons, keys
 * and the field's submit all end in cancel or confirm, which check the state again before calling
 * out. The dialog does not start or end the progress state itself; the owner does, with new props.
 */
#include "app/Sources/Settings/Account/AccountDeletionAlertView.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double deletionDialogPadding = 32;
constexpr double deletionSectionSpacing = 20;
// Caps the question, the field and the error text. With the padding on both sides, a row at this
// cap needs 380 + 2 × 32 = 444.
constexpr double deletionDialogWidth = 380;
constexpr double deletionLoaderSize = 14;

// A key without a localized text is shown as it stands, so the key doubles as the fallback
// wording.
QString deletionText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }

// The accessible name is copied from the text once. Whoever changes the text later must set the
// name too, as apply does for the failure.
std::unique_ptr<QLabel> deletionLabel(const QString& text) {
  auto made = std::make_unique<QLabel>(text);
  made->setWordWrap(true);
  made->setAccessibleName(text);
  return made;
}
}  // namespace

AccountDeletionAlertView::AccountDeletionAlertView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Lets the dialog itself take focus by click or Tab, so keyPressEvent also works when no child
  // has the focus.
  setFocusPolicy(Qt::StrongFocus);
  box_ = UI::Box::make(
      this,
      vstack({.spacing = deletionSectionSpacing, .alignment = UI::Alignment::leading},
             control(deletionLabel(deletionText("Are you sure you want to delete your account?")))
                 .into(title_)
                 .maxSize(deletionDialogWidth),
             control(password_, EditorTextField::Props{.field = FieldType::password,
                                                       .placeholder = "Password",
                                                       .securedField = true,
                                                       .onChange = [this](const std::string& text) {
                                                         // Stored before apply runs, because apply decides
                                                         // from typed_ whether Delete Account is enabled.
                                                         typed_ = text;
                                                         apply(UI::Transaction::none());
                                                       },
                                                       .onSubmit = [this](const std::string&) { confirm(); }})
                 .maxSize(deletionDialogWidth)
                 .align(UI::Alignment::fill),
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                    control(loader_, LoaderView::Props{.size = deletionLoaderSize}),
                    control(deletionLabel(deletionText("Deleting your data…"))).into(progress_))
                 .key("progress")
                 .hidden(),
             vstack({.spacing = 2, .alignment = UI::Alignment::leading},
                    control(deletionLabel(deletionText("Error deleting account"))).into(failureTitle_),
                    control(deletionLabel({})).into(failure_).maxSize(deletionDialogWidth))
                 .key("failure")
                 .hidden(),
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing}, spacer(),
                    control(cancel_, AlertButton::Props{.title = "Cancel",
                                                        .style = AlertActionStyle::standard,
                                                        .hint = AlertButton::KeyHint::escape,
                                                        .action = [this] { cancel(); }}),
                    control(delete_, AlertButton::Props{.title = "Delete Account",
                                                        .style = AlertActionStyle::destructive,
                                                        .hint = AlertButton::KeyHint::returnKey,
                                                        .action = [this] { confirm(); }}))
                 .align(UI::Alignment::fill))
          .padding(deletionDialogPadding)
          .background([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::background())); }));
  password_->setAccessibleName(deletionText("Password"));
  tint(*title_, DC::neutral());
  tint(*progress_, DC::gray());
  tint(*failureTitle_, DC::red());
  tint(*failure_, DC::red());
  textScaleChanged();
  // Tab goes from the password to Cancel and then to Delete Account, matching the order on screen.
  setTabOrder(password_, cancel_);
  setTabOrder(cancel_, delete_);
  // Comes last because it dereferences the box, the field, the buttons and the failure label. It
  // brings the initial props into the widgets without animation.
  apply(UI::Transaction::none());
}

AccountDeletionAlertView::~AccountDeletionAlertView() = default;

// Replaces the props as a whole, callbacks included, but keeps typed_. After a failed attempt
// Delete Account is therefore enabled again at once if a password had been typed.
void AccountDeletionAlertView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// Can be repeated freely, since it derives everything from props_ and typed_. With "abc" typed and
// isDeleting false, all three controls are enabled; with isDeleting true all three are disabled
// and the progress row shows. The item names must match the keys given in the constructor.
void AccountDeletionAlertView::apply(const UI::Transaction& tx) {
  const bool answerable = !props_.isDeleting;
  delete_->setEnabled(answerable && !typed_.empty());
  cancel_->setEnabled(answerable);
  password_->setEnabled(answerable);
  box_->item("progress")->setShown(props_.isDeleting, tx);
  // A failure still in the props during a new attempt is hidden until isDeleting is false again.
  const bool failed = props_.failure.has_value() && !props_.isDeleting;
  const QString failure = QString::fromStdString(props_.failure.value_or(""));
  // apply runs at every change of the password, so an unchanged message is not set again. A new
  // one is in place before its row is shown.
  if (failure_->text() != failure) {
    failure_->setText(failure);
    failure_->setAccessibleName(failure);
  }
  box_->item("failure")->setShown(failed, tx);
}

bool AccountDeletionAlertView::showsProgress() const { return box_->item("progress")->shown(); }
bool AccountDeletionAlertView::showsFailure() const { return box_->item("failure")->shown(); }
// Can be non-empty while showsFailure() is false, for example when a retry runs with the old
// failure still in the props.
QString AccountDeletionAlertView::failureText() const { return failure_->text(); }

void AccountDeletionAlertView::cancel() {
  if (props_.isDeleting) return;
  // Calls a local copy, so a callback that replaces props_ through setProps does not destroy the
  // function while it runs.
  if (auto onCancel = props_.onCancel) onCancel();
}

void AccountDeletionAlertView::confirm() {
  // Repeats the condition that disables the button, because Return and the field's submit get here
  // without going through the button.
  if (props_.isDeleting || typed_.empty()) return;
  if (auto onDelete = props_.onDelete) onDelete(typed_);
}

void AccountDeletionAlertView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancel();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Key_Enter is the keypad's key; both act as Delete Account.
    confirm();
  } else {
    // Returns without accept(), so the base class decides whether the key travels on to the
    // parent.
    ControlWidget::keyPressEvent(event);
    return;
  }
  // Accepted even when cancel or confirm refused to act, so Escape during a deletion does not go
  // on to a parent widget.
  event->accept();
}

// Covers the four labels; the constructor calls it after the layout has created them.
void AccountDeletionAlertView::textScaleChanged() {
  title_->setFont(customFont(TextStyle::title3));
  progress_->setFont(customFont(TextStyle::footnote));
  failureTitle_->setFont(customFont(TextStyle::footnote, FontWeight::semibold));
  failure_->setFont(customFont(TextStyle::footnote));
}

}  // namespace Vorna
