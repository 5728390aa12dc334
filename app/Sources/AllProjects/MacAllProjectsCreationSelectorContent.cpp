/*
 * Stacks two picker rows in a column of fixed width and fills them through apply(), which the
 * constructor and setProps() share. A tap on a row runs the matching callback from props_, if one
 * is set.
 */
#include "app/Sources/AllProjects/MacAllProjectsCreationSelectorContent.hpp"

#include "app/Sources/Components/PickerButton.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
// Holds what the two rows have in common, so they differ only in icon, texts and action. Neither
// is ever marked as selected: they start something rather than choose a value.
PickerButton::Props row(std::string icon, LocalizedStringKey title, LocalizedStringKey description,
                        std::function<void()> action) {
  return {.buttonStyle = ZelButtonStyle::primary,
          .icon = std::move(icon),
          .iconColor = DC::gray(),
          .title = std::move(title),
          .titleColor = DC::neutral(),
          .description = std::move(description),
          .isSelected = false,
          .multiSelect = false,
          .isInsideOverlay = true,
          .autoSizing = true,
          .action = std::move(action)};
}
}  // namespace

MacAllProjectsCreationSelectorContent::MacAllProjectsCreationSelectorContent(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The rows begin with empty props; this call sets project_ and area_, which apply() below needs
  // in order to give them their content.
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::center},
                             control(project_, PickerButton::Props{}).maxSize(UI::infinity),
                             control(area_, PickerButton::Props{}).maxSize(UI::infinity))
                          .frame(panelWidth));
  apply(UI::Transaction::none());
}

void MacAllProjectsCreationSelectorContent::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void MacAllProjectsCreationSelectorContent::apply(const UI::Transaction& tx) {
  project_->setProps(row("square.dashed", "New Project", "newProjectButtonDescription",
                         [this] {
                           // The callback is looked up at the tap, so it is the latest one given
                           // to setProps(). Calling an empty std::function would throw, hence the
                           // test.
                           if (props_.createProjectAction) props_.createProjectAction();
                         }),
                     tx);
  area_->setProps(row("square.on.square.dashed", "New Area", "newAreaButtonDescription",
                      [this] {
                        if (props_.createAreaAction) props_.createAreaAction();
                      }),
                  tx);
}

}  // namespace Vorna
