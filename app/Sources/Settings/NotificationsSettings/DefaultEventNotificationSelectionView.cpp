/*
 * Draws one button for each offered reminder and marks those that the shared list holds. The
 * constructor creates the buttons without a mark or an action, and render then gives each button
 * both. A press changes nothing here: it only hands the choice to onPress. The marks move when the
 * shared list changes and the host calls render, or when setProps calls it.
 */
#include "app/Sources/Settings/NotificationsSettings/DefaultEventNotificationSelectionView.hpp"

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Settings/NotificationsSettings/DefaultEventNotificationChoices.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Choices = DefaultEventNotificationChoices;

namespace {
PickerButton::Props choiceProps(const Choices::Choice& choice, bool selected, std::function<void()> action) {
  return {.icon = std::string(choice.symbol),
          .iconColor = DC::gray(),
          .title = LocalizedStringKey(choice.value.label()),
          .titleColor = DC::neutral(),
          .isSelected = selected,
          .multiSelect = true,
          .isInsideOverlay = true,
          .autoSizing = true,
          .action = std::move(action)};
}
}  // namespace

DefaultEventNotificationSelectionView::DefaultEventNotificationSelectionView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), list_(SharedKeys::defaultEventNotifications) {
  using namespace UI::Build;
  std::vector<Node> rows;
  // The buttons follow the order of offered(), so index i means the same choice here and in
  // render. buttons_ has four slots, so offered() must not hold more than four choices.
  for (std::size_t i = 0; i < Choices::offered().size(); ++i) {
    rows.push_back(control(buttons_[i], choiceProps(Choices::offered()[i], false, {})).maxSize(UI::infinity));
  }
  UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = rowSpacing, .alignment = UI::Alignment::fill}, std::move(rows)));
  // Fills in the marks and actions that the loop above left out; without it the buttons would do
  // nothing until the list changed.
  render(list_.value(), UI::Transaction::none());
  host_.onChange(list_, [](const auto& list) { return list; },
                 [this](const auto&, const auto& list, const UI::Transaction& tx) { render(list, tx); });
}

DefaultEventNotificationSelectionView::~DefaultEventNotificationSelectionView() = default;

void DefaultEventNotificationSelectionView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  render(list_.value(), tx);
}

// Compares with shown_, the list of the last render, so the answer describes what is drawn, with
// one entry for each offered choice.
std::vector<bool> DefaultEventNotificationSelectionView::marked() const {
  std::vector<bool> out;
  for (const auto& choice : Choices::offered()) out.push_back(Choices::contains(shown_, choice.value));
  return out;
}

void DefaultEventNotificationSelectionView::render(const std::vector<EventNotificationType>& list, const UI::Transaction& tx) {
  shown_ = list;
  for (std::size_t i = 0; i < Choices::offered().size(); ++i) {
    const auto& choice = Choices::offered()[i];
    // The callback keeps its own copy of the value but reads props_ at press time, so it calls the
    // newest onPress and skips an empty one.
    buttons_[i]->setProps(choiceProps(choice, Choices::contains(list, choice.value),
                                      [this, value = choice.value] {
                                        if (props_.onPress) props_.onPress(value);
                                      }),
                          tx);
  }
}

}  // namespace Vorna
