#include "app/Sources/Planner/EventEditor/EventAutoDeclineSection.hpp"

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::EventAutoDeclineMode;

namespace {

QString declineText(const char* key) {
  return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key));
}

PickerButton::Props declineOption(const char* key, bool chosen, std::function<void()> action) {
  return {.buttonStyle = ZelButtonStyle::primary,
          .icon = chosen ? "largecircle.fill.circle" : "circle",
          .iconColor = chosen ? DC::customAccent() : DC::lightGray(),
          .title = key,
          .titleColor = DC::neutral(),
          .autoSizing = true,
          .action = std::move(action)};
}
}  // namespace

bool EventAutoDeclineSection::isOn(const std::optional<EventAutoDeclineMode>& mode) {
  return mode.has_value() && *mode != EventAutoDeclineMode::declineNone;
}

EventAutoDeclineSection::EventAutoDeclineSection(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  box_ = UI::Box::make(
      this, vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
                   hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                          control(switch_, AnimatedSwitch::Props{.isOn = isOn(props_.mode)}),
                          text(declineText("event_editor.auto_decline.toggle"), {.font = customFont(ZelCore::TextStyle::body)})
                              .into(label_),
                          spacer(0))
                       .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                       .maxSize(UI::infinity),
                   vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                          control(newOnly_, declineOption("event_editor.auto_decline.new_only", false, {})).maxSize(UI::infinity),
                          control(newAndCurrent_, declineOption("event_editor.auto_decline.new_and_current", false, {}))
                              .maxSize(UI::infinity))
                       .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                       .maxSize(UI::infinity)
                       .key("options")
                       .hidden(!isOn(props_.mode))
                       .transition(UI::Transition::move(UI::Edge::top).combined(UI::Transition::opacity())))
                .maxSize(UI::infinity));
  tint(*label_, DC::neutral());
  apply(UI::Transaction::none());
}

void EventAutoDeclineSection::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void EventAutoDeclineSection::apply(const UI::Transaction& tx) {
  const bool on = isOn(props_.mode);
  switch_->setProps({.isOn = on, .onSwitch = [this](bool value) {
                       if (props_.onToggle) props_.onToggle(value);
                     }},
                    tx);
  const auto option = [this](EventAutoDeclineMode mode) {
    return [this, mode] {
      if (props_.onModeSelected) props_.onModeSelected(mode);
    };
  };
  newOnly_->setProps(declineOption("event_editor.auto_decline.new_only",
                                   props_.mode == EventAutoDeclineMode::declineOnlyNewConflictingInvitations,
                                   option(EventAutoDeclineMode::declineOnlyNewConflictingInvitations)),
                     tx);
  newAndCurrent_->setProps(declineOption("event_editor.auto_decline.new_and_current",
                                         props_.mode == EventAutoDeclineMode::declineAllConflictingInvitations,
                                         option(EventAutoDeclineMode::declineAllConflictingInvitations)),
                           tx);
  box_->item("options")->setShown(on, tx);
}

bool EventAutoDeclineSection::showsOptions() const { return box_->item("options")->shown(); }

void EventAutoDeclineSection::textScaleChanged() { label_->setFont(customFont(ZelCore::TextStyle::body)); }

}  // namespace Vorna
