/*
 * Lays out the service settings cards of one page and connects them to a ServiceSettingsFeature
 * store. The constructor builds the rows from the card list once; after that, state changes go
 * through render, which hands new props to the existing rows. User input runs the other way: a row
 * calls its callback, the callback sends an action, and the changed state comes back through the
 * store subscription. When a stored value changes, the owner is told through onStored.
 */
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsView.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSecretFieldView.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingFieldView.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsCard.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

// The store reads props_.page, not the moved-from parameter, so props_ has to be declared before
// store_ in the class.
ServiceSettingsView::ServiceSettingsView(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      store_(Platform::makeStore<ServiceSettingsFeature>(ServiceSettingsFeature::State::forPage(props_.page))) {
  using namespace UI::Build;
  std::vector<Node> cards;
  {
    auto title = settingsLabel(settingsText("Service Settings"));
    // The plain pointer is taken before the label is moved into the tree; the headings, notes and
    // model status below follow the same order. These pointers are for later styling and do not
    // own the labels.
    title_ = title.get();
    cards.push_back(control(std::move(title)).accessibility({.header = true}));
  }
  for (const ServiceSettingsCard& card : ServiceSettingsCard::forPage(props_.page)) {
    std::vector<Node> items;
    auto heading = settingsLabel(settingsText(std::string(card.title)));
    headings_.push_back(heading.get());
    items.push_back(control(std::move(heading)).accessibility({.header = true}));
    if (!card.note.empty()) {
      auto note = settingsLabel(settingsText(std::string(card.note)), true);
      notes_.push_back(note.get());
      items.push_back(control(std::move(note)).maxSize(UI::infinity));
    }
    for (const ServiceSetting& setting : card.settings) {
      ServiceSettingFieldView* field = nullptr;
      const std::string name(setting.name());
      // Label and placeholder are enough at this point. Text and callbacks arrive with the first
      // render, and until then the row ignores callbacks that are not set.
      items.push_back(control(field, ServiceSettingFieldView::Props{.label = std::string(setting.label),
                                                                    .placeholder = setting.defaultValue()})
                          .maxSize(UI::infinity));
      // Kept under the key name, which is how render matches the row with its field in the state.
      fields_.emplace_back(name, field);
    }
    if (!card.keyringItem.empty()) {
      // secret_ is a single pointer, so a second card with a keyring item on the same page would
      // take it over and leave the first row without updates.
      items.push_back(control(secret_, ServiceSecretFieldView::Props{.label = "Service key"}).maxSize(UI::infinity));
    }
    if (card.showsModelStatus) {
      auto status = settingsLabel({}, true);
      modelStatus_ = status.get();
      items.push_back(control(std::move(status)).maxSize(UI::infinity));
    }
    cards.push_back(stack(UI::StackLayout::Kind::vertical, {.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::fill},
                          std::move(items))
                        .padding(ZelCore::SpacingManager::defaultPadding)
                        .background([this](QPainter& painter, const QRectF& rect) {
                          RoundedBackground{.borderColor = DC::border()}.paint(painter, rect, Theme::appearanceOf(this));
                        })
                        .maxSize(UI::infinity));
  }
  UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::fill},
                            std::move(cards))
                          .padding(ZelCore::SpacingManager::defaultPadding));
  tint(*title_, DC::gray());
  for (QLabel* heading : headings_) tint(*heading, DC::neutral());
  for (QLabel* note : notes_) tint(*note, DC::gray());
  if (modelStatus_ != nullptr) tint(*modelStatus_, DC::gray());
  textScaleChanged();
  // Rows get their stored texts before the subscription exists, so this first fill is not taken
  // for a change and does not call onStored.
  render(store_.state(), UI::Transaction::none());
  // The selector returns the whole state, so a change to any part of it renders all rows again.
  host_.onChange(store_, [](const ServiceSettingsFeature::State& s) { return s; },
                 [this](const ServiceSettingsFeature::State& old, const ServiceSettingsFeature::State& now, const UI::Transaction& tx) {
                   render(now, tx);
                   for (std::size_t i = 0; i < now.fields.size() && i < old.fields.size(); ++i) {
                     if (now.fields[i].stored != old.fields[i].stored && props_.onStored) props_.onStored(now.fields[i].name);
                   }
                 });
  // Sent last, after the subscription, so that the keyring and model answers it leads to find a
  // listener.
  send(ServiceSettingsFeature::Appeared{});
}

ServiceSettingsView::~ServiceSettingsView() {
  // The child rows are deleted by the QWidget base destructor, after store_ and the other members
  // are gone. An entry losing the focus at that stage would otherwise send a commit to a store
  // that no longer exists.
  for (const auto& [name, view] : fields_) view->stopReporting();
}

// Takes over onStored alone. The page is fixed at construction, since both the rows and the
// store's fields were built for it; showing another page needs a new view.
void ServiceSettingsView::setProps(Props props, const UI::Transaction&) { props_.onStored = std::move(props.onStored); }

// Gives null for a name that is not on this page.
ServiceSettingFieldView* ServiceSettingsView::field(std::string_view name) const {
  for (const auto& [key, view] : fields_) {
    if (key == name) return view;
  }
  return nullptr;
}

void ServiceSettingsView::render(const ServiceSettingsFeature::State& state, const UI::Transaction& tx) {
  for (const auto& [name, view] : fields_) {
    const ServiceSettingsFeature::Field* field = state.field(name);
    const auto setting = ServiceSettingsCard::setting(name);
    // A row without a field or a setting keeps its earlier props instead of being emptied.
    if (field == nullptr || !setting) continue;
    // The callbacks capture the key name by value, because they outlive this loop, and send it
    // with each action so that reduce knows which field is meant.
    view->setProps({.label = std::string(setting->label),
                    .placeholder = setting->defaultValue(),
                    .text = field->text,
                    .stored = field->stored,
                    .refusal = field->refusal,
                    .onEdit = [this, name](const std::string& text) { send(ServiceSettingsFeature::FieldEdited{name, text}); },
                    .onCommit = [this, name] { send(ServiceSettingsFeature::FieldCommitted{name}); },
                    .onRevert = [this, name] { send(ServiceSettingsFeature::FieldReverted{name}); }},
                   tx);
  }
  if (secret_ != nullptr) {
    // The entry's text is wrapped in SecretText before it becomes an action, so a description of
    // that action reads "<hidden>". The props going down carry the status and the error, not the
    // key.
    secret_->setProps({.label = "Service key",
                       .secret = state.secret,
                       .isReplacing = state.isReplacingSecret,
                       .isWriting = state.isWritingSecret,
                       .error = state.secretError,
                       .onReplace = [this] { send(ServiceSettingsFeature::ReplaceSecretTapped{}); },
                       .onCancel = [this] { send(ServiceSettingsFeature::SecretEntryCancelled{}); },
                       .onRemove = [this] { send(ServiceSettingsFeature::RemoveSecretTapped{}); },
                       .onSubmit = [this](const std::string& text) { send(ServiceSettingsFeature::SecretSubmitted{{text}}); }},
                      tx);
  }
  if (modelStatus_ != nullptr) {
    // No status yet means that the question is still open. "Ready: " followed by a model name
    // turns green below; the waiting text and the no-server text stay gray.
    const QString status = state.modelStatus ? QString::fromStdString(*state.modelStatus) : settingsText("Asking the server…");
    modelStatus_->setText(status);
    modelStatus_->setAccessibleName(status);
    tint(*modelStatus_, state.modelStatus && state.modelStatus->starts_with(ServiceSettingsFeature::readyPrefix) ? DC::green() : DC::gray());
  }
}

void ServiceSettingsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

// Also called from the constructor, so it must not run before the labels exist. The model status
// is the one label that a page may lack, hence the null check; the lists are simply empty on a
// page without cards.
void ServiceSettingsView::textScaleChanged() {
  title_->setFont(customFont(ZelCore::TextStyle::headline));
  for (QLabel* heading : headings_) heading->setFont(customFont(ZelCore::TextStyle::body, ZelCore::FontWeight::semibold));
  for (QLabel* note : notes_) note->setFont(customFont(ZelCore::TextStyle::footnote));
  if (modelStatus_ != nullptr) modelStatus_->setFont(customFont(ZelCore::TextStyle::footnote));
}

}  // namespace Vorna
