/*
 * Builds a settings card with a title and a switch, and the description below it. The constructor
 * lays the children out once; setProps later hands the new texts and switch state to those same
 * widgets instead of building others. A flip of the switch leaves through the onSwitch of the
 * stored props, and textScaleChanged sets the labels' fonts.
 */
#include "app/Sources/Settings/SettingsToggleRow.hpp"

#include <QLabel>

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
// The gap between the card and the description under it.
constexpr double toggleRowSpacing = 6;
constexpr double toggleCardVerticalPadding = 14;
}  // namespace

SettingsToggleRow::SettingsToggleRow(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const double padding = ZelCore::SpacingManager::defaultPadding;
  UI::Box::make(
      this,
      vstack({.spacing = toggleRowSpacing, .alignment = UI::Alignment::leading},
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                    control(icon_, ZelIcon::Props{.imageName = props_.symbol,
                                                  .style = TextStyle::body,
                                                  .symbolWeight = FontWeight::medium,
                                                  .color = DC::gray()})
                        .hidden(props_.symbol.empty()),
                    control(settingsLabel(settingsText(props_.title), true)).into(title_).maxSize(UI::infinity),
                    control(switch_, AnimatedSwitch::Props{.isOn = props_.isOn,
                                                           .isDisabled = props_.isDisabled,
                                                           .onSwitch = [this](bool on) {
                                                             // The callback is looked up in props_ at the moment
                                                             // of the flip, so the one given last is called; an
                                                             // empty one is skipped.
                                                             if (props_.onSwitch) props_.onSwitch(on);
                                                           }}))
                 .padding(UI::Insets{toggleCardVerticalPadding, padding, toggleCardVerticalPadding, padding})
                 .background([this](QPainter& painter, const QRectF& rect) {
                   // The appearance is asked for at each painting, so a repaint after a change of
                   // theme draws the border in the new one.
                   RoundedBackground{.borderColor = DC::border()}.paint(painter, rect, Theme::appearanceOf(this));
                 })
                 .maxSize(UI::infinity),
             control(settingsLabel(settingsText(props_.description), true)).into(description_).maxSize(UI::infinity)));
  // The layout above fills in title_, description_ and switch_, so everything that uses them has
  // to come after it.
  switch_->setAccessibleName(title_->text());
  tint(*title_, DC::neutral());
  tint(*description_, DC::gray());
  // Sets the first fonts: a call from the base class's constructor could not reach this override.
  textScaleChanged();
}

SettingsToggleRow::~SettingsToggleRow() = default;

void SettingsToggleRow::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  // The switch is given a whole new set of props, so the forwarding callback has to be part of
  // them again.
  switch_->setProps({.isOn = props_.isOn, .isDisabled = props_.isDisabled,
                     .onSwitch = [this](bool on) {
                       if (props_.onSwitch) props_.onSwitch(on);
                     }},
                    tx);
  title_->setText(settingsText(props_.title));
  description_->setText(settingsText(props_.description));
  // The name is read back from the label, so this has to follow the title's setText.
  switch_->setAccessibleName(title_->text());
}

void SettingsToggleRow::textScaleChanged() {
  title_->setFont(customFont(TextStyle::body));
  description_->setFont(customFont(TextStyle::footnote));
}

}  // namespace Vorna
