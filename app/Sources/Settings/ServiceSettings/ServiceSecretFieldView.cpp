/*
 * Shows the state of one service key and the controls that fit it: an entry field, the Replace and
 * Remove pair, or Cancel. The view decides nothing about the key. Buttons and entry report through
 * the callbacks in props_, and the owner answers with new props through setProps. The constructor
 * builds every control once, and render then works out from props_ alone which of them are shown,
 * what the status says and whether an error is announced.
 */
#include "app/Sources/Settings/ServiceSettings/ServiceSecretFieldView.hpp"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Settings/DataAndSync/DataActionButton.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingFieldView.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double secretLineSpacing = 4;
constexpr const char* entryPlaceholder = "Paste the service key";
}  // namespace

ServiceSecretFieldView::ServiceSecretFieldView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const double spacing = ZelCore::SpacingManager::defaultSpacing;
  box_ = UI::Box::make(
      this,
      vstack({.spacing = secretLineSpacing, .alignment = UI::Alignment::fill},
             control(settingsLabel(settingsText(props_.label))).into(label_),
             control(settingsLabel({})).into(status_).key("status"),
             control(entry_, EditorTextField::Props{.field = FieldType::title, .placeholder = entryPlaceholder, .securedField = true})
                 .background([this](QPainter& painter, const QRectF& rect) { ServiceSettingFieldView::paintEntrySurface(painter, rect, *this); })
                 .maxSize(UI::infinity)
                 .key("entry")
                 .hidden(),
             hstack({.spacing = spacing, .alignment = UI::Alignment::center},
                    control(replace_, DataActionButton::Props{.title = settingsText("Replace").toStdString(),
                                                              .color = DC::customAccent(),
                                                              .action = [this] {
                                                                // The button actions look up their callback in
                                                                // props_ at press time. That is why render does not
                                                                // have to set these three buttons again when the
                                                                // props change.
                                                                if (props_.onReplace) props_.onReplace();
                                                              }})
                        .maxSize(UI::infinity),
                    control(remove_, DataActionButton::Props{.title = settingsText("Remove").toStdString(),
                                                             .color = DC::red(),
                                                             .action = [this] {
                                                               if (props_.onRemove) props_.onRemove();
                                                             }})
                        .maxSize(UI::infinity))
                 .key("saved")
                 .hidden(),
             control(cancel_, DataActionButton::Props{.title = settingsText("Cancel").toStdString(),
                                                      .color = DC::neutral(),
                                                      .action = [this] {
                                                        if (props_.onCancel) props_.onCancel();
                                                      }})
                 .maxSize(UI::infinity)
                 .key("cancel")
                 .hidden(),
             control(settingsLabel({}, true)).into(error_).key("error").hidden().maxSize(UI::infinity)));
  tint(*label_, DC::gray());
  tint(*error_, DC::red());
  // Gives the label the alert role, to match the alert event that render raises for a new error.
  UI::Accessibility::set(*error_, {.role = QAccessible::AlertMessage});
  textScaleChanged();
  // Most items were built hidden and the status has no text yet, so this first pass is what makes
  // the view match its props.
  render(UI::Transaction::none());
}

ServiceSecretFieldView::~ServiceSecretFieldView() = default;

// The new props replace the old ones whole, so a callback or error left out is gone after this
// call.
void ServiceSecretFieldView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  render(tx);
}

// These four read the flags that render set on the layout items. Their keys must match the ones
// given in the constructor.
bool ServiceSecretFieldView::showsEntry() const { return box_->item("entry")->shown(); }
bool ServiceSecretFieldView::showsSavedActions() const { return box_->item("saved")->shown(); }
bool ServiceSecretFieldView::showsCancel() const { return box_->item("cancel")->shown(); }
bool ServiceSecretFieldView::showsError() const { return box_->item("error")->shown(); }

void ServiceSecretFieldView::render(const UI::Transaction& tx) {
  const bool saved = props_.secret == ServiceSettingsFeature::Secret::saved;
  // Typing is possible when there is no key, or when a saved one is being replaced, but not during
  // a write. While the keyring is still being read the secret is neither absent nor saved, so the
  // entry stays hidden.
  const bool entering = !props_.isWriting && (props_.secret == ServiceSettingsFeature::Secret::absent || (saved && props_.isReplacing));
  // The order of the tests matters. A write in progress hides what was known before, and an error
  // counts only when the secret is neither saved nor absent. In that case the status is empty, so
  // that the error line speaks alone instead of standing under "Reading the keyring…".
  const QString status = props_.isWriting                    ? settingsText("Saving to the keyring…")
                         : saved                             ? settingsText("Saved")
                         : props_.secret == ServiceSettingsFeature::Secret::absent   ? settingsText("No key saved")
                         : props_.error                      ? QString()
                                                             : settingsText("Reading the keyring…");
  status_->setText(status);
  status_->setAccessibleName(status);
  tint(*status_, saved ? DC::green() : DC::gray());
  // An empty status is hidden and not just blank.
  box_->item("status")->setShown(!status.isEmpty(), tx);

  // The entry was built without onSubmit, so this call is what connects it. The callback reads
  // props_ when it runs and therefore reaches the newest handler.
  entry_->setProps({.field = FieldType::title,
                    .placeholder = entryPlaceholder,
                    .securedField = true,
                    .onSubmit = [this](const std::string& text) {
                      // The key leaves the entry at once; only the keyring keeps it.
                      if (auto* line = qobject_cast<QLineEdit*>(&entry_->entry())) line->clear();
                      if (props_.onSubmit) props_.onSubmit(text);
                    }},
                   tx);
  entry_->entry().setAccessibleName(settingsText(props_.label));
  box_->item("entry")->setShown(entering, tx);
  // The entry, this pair and Cancel follow from the same flags. Saved and not replacing shows only
  // this pair; saved and replacing shows the entry with Cancel; absent shows the entry alone, as
  // there is nothing to go back to. A write hides all three, so no second request can start from
  // here.
  box_->item("saved")->setShown(saved && !props_.isReplacing && !props_.isWriting, tx);
  box_->item("cancel")->setShown(saved && props_.isReplacing && !props_.isWriting, tx);

  const QString error = props_.error ? QString::fromStdString(*props_.error) : QString();
  // Must be worked out before setText, because it compares with the message still in the label.
  // The same error in two renders running is announced once. If a render without an error comes
  // between them, the label is emptied and the message is announced again.
  const bool announce = !error.isEmpty() && error_->text() != error;
  error_->setText(error);
  error_->setAccessibleName(error);
  box_->item("error")->setShown(!error.isEmpty(), tx);
  // Raised last, when the label already has its new text, name and visibility, so a screen reader
  // that asks for them gets the new message.
  if (announce) {
    QAccessibleEvent event(error_, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
  }
}

// Repeats the work the constructor already did, because the placeholder colour set then may not
// fit the window's appearance.
void ServiceSecretFieldView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  textScaleChanged();  // the appearance is known once the view sits in its window
}

void ServiceSecretFieldView::textScaleChanged() {
  // Changes one colour in a copy of the entry's palette and sets it back, so the other colours
  // stay as they are. The colour is stored as a fixed value and has to be looked up again on each
  // call.
  QPalette palette = entry_->entry().palette();
  palette.setColor(QPalette::PlaceholderText, color(DC::gray()));
  entry_->entry().setPalette(palette);
  label_->setFont(customFont(ZelCore::TextStyle::subheadline));
  status_->setFont(customFont(ZelCore::TextStyle::body));
  error_->setFont(customFont(ZelCore::TextStyle::footnote));
}

}  // namespace Vorna
