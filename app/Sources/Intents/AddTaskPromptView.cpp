/*
 * Connects the title field and the buttons to one store and reports the answer. Input leaves
 * through send() as actions; the state comes back through the binding as a small Shown value, from
 * which render() updates the buttons and calls onAnswer. The field keeps its own text: typing is
 * sent to the store but not written back.
 */
#include "app/Sources/Intents/AddTaskPromptView.hpp"

#include <QPainter>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
namespace {
using F = AddTaskPromptFeature;

// Builds the complete props each time, so the constructor and render() give the buttons the same
// labels, colour and actions and differ only in whether Add is enabled.
ModalButtonsView::Props buttonProps(bool canAdd, std::function<void()> add, std::function<void()> cancel) {
  return {.primaryButtonTitle = LocalizedStringKey("Add"),
          .secondaryButtonTitle = LocalizedStringKey("Cancel"),
          .buttonColor = DC::customAccent(),
          .primaryButtonAction = std::move(add),
          .secondaryButtonAction = std::move(cancel),
          .isDisabled = !canAdd};
}
}  // namespace

AddTaskPromptView::AddTaskPromptView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const auto title = LocalizedStringKey("addTaskIntentTitle").localizedText().value_or("");
  const auto prompt = LocalizedStringKey("taskTitleParameterPrompt").localizedText().value_or("");
  setAccessibleName(QString::fromStdString(title));
  // The store is set before the tree and the binding, which both rely on store_.
  store_.replace(props_.store, UI::Transaction::none());
  box_ = UI::Box::make(
      this, vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
                   control(header_, ModalHeaderView::Props{.title = LocalizedStringKey("addTaskIntentTitle"),
                                                           .closeButtonAction = [this] { send(F::CancelTapped{}); }})
                       .maxSize(UI::infinity),
                   control(title_, EditorTextField::Props{.placeholder = prompt,
                                                          .textColor = DC::neutral(),
                                                          .onChange = [this](const std::string& text) { send(F::TitleChanged{text}); },
                                                          .onSubmit = [this](const std::string&) { send(F::AddTapped{}); }})
                       .maxSize(UI::infinity),
                   control(buttons_, buttonProps(false, [this] { send(F::AddTapped{}); }, [this] { send(F::CancelTapped{}); }))
                       .maxSize(UI::infinity))
                .padding(UI::Edges::all, ZelCore::SpacingManager::defaultPadding));
  // The field is named by its prompt for assistive technologies.
  title_->entry().setAccessibleName(QString::fromStdString(prompt));
  // Bound after the tree is built because render() dereferences buttons_. Only two flags are taken
  // from the state: typing on from "a" to "ab" yields an equal Shown, with nothing new to draw.
  host_.bind(store_, [](const F::State& s) { return Shown{s.canAdd(), s.answered()}; },
             [this](const Shown& shown, const UI::Transaction& tx) { render(shown, tx); });
}

AddTaskPromptView::~AddTaskPromptView() = default;

void AddTaskPromptView::setProps(Props props, const UI::Transaction& tx) {
  // The window keeps the store it was made with.
  (void)tx;
  // reported_ is not reset, so a callback set after the answer was reported is not called for it.
  props_.onAnswer = std::move(props.onAnswer);
}

void AddTaskPromptView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Done on each show, so a window hidden and shown again has the focus back in the field.
  title_->entry().setFocus(Qt::OtherFocusReason);
}

void AddTaskPromptView::paintEvent(QPaintEvent* event) {
  // Filled first so that the base class paints on top. The temporary painter ends with this
  // statement, before the base class can open its own on the same widget.
  QPainter(this).fillRect(rect(), color(DC::background()));
  ControlWidget::paintEvent(event);
}

void AddTaskPromptView::render(const Shown& shown, const UI::Transaction& tx) {
  buttons_->setProps(buttonProps(shown.canAdd, [this] { send(F::AddTapped{}); }, [this] { send(F::CancelTapped{}); }), tx);
  if (shown.answered && !reported_ && props_.onAnswer) {
    // Set before the call, so a render() triggered from inside the callback cannot report a second
    // time.
    reported_ = true;
    props_.onAnswer(store_.state());
  }
}

void AddTaskPromptView::send(F::Action action) const {
  // Without a store the action is dropped.
  if (store_.isPresent()) store_->send(std::move(action));
}

}  // namespace Vorna
