/*
 * Builds the notifications page once and then updates the same widgets from two sources: the model
 * state in the store and three shared values that the store's state holds. User input goes one
 * way, from a switch or a press in the reminder panel through send to the reducer. The reducer
 * writes the shared values, the host's observers see the change, and render redraws the rows, the
 * footnote and the selector from one snapshot. The constructor must build the widgets before it
 * tints them, sets fonts or renders, because those steps use the pointers that building fills in.
 */
#include "app/Sources/Settings/NotificationsSettings/MacNotificationsSettingsView.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Settings/NotificationsSettings/DefaultEventNotificationChoices.hpp"
#include "app/Sources/Settings/NotificationsSettings/DefaultEventNotificationSelectionView.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "app/Sources/Settings/SettingsToggleRow.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Feature = NotificationsSettingsFeature;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr const char* morningTitle = "Morning overview";
constexpr const char* morningDescription = "Schedule a daily nudge to help you stay on track with your tasks.";

// Used both when the selector is built and on each render, so the two give it the same look. The
// visible text is the reminder title alone, while the title prop also carries the words before it.
ZelIconButton::Props selectorLook(const std::string& title) {
  ZelIconButton::Props p;
  p.alignment = ControlAlignment::leading;
  p.buttonStyle = IconButtonStyle::active;
  p.buttonLayout = IconButtonLayout::iconText;
  p.title = LocalizedStringKey("Event notifications: " + title);
  p.text = LocalizedStringKey(title);  // the labels' own texts, never looked up again
  p.horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  return p;
}
}  // namespace

// With no store given, the page starts one from a default State, so the model begins as checking
// and the three settings come from their shared keys.
MacNotificationsSettingsView::MacNotificationsSettingsView(Props props, QWidget* parent)
    : ControlWidget(parent),
      store_(props.store ? *props.store : Platform::makeStore<Feature>(Feature::State{})),
      morningValue_(store_.state().morningOverview),
      personalizedValue_(store_.state().personalizedNotifications),
      remindersValue_(store_.state().defaultEventNotifications) {
  using namespace UI::Build;
  const double padding = ZelCore::SpacingManager::defaultPadding;
  // The personalized row and the footnote are built hidden and given keys, so that render can find
  // them in the box and show one or neither. The last spacer takes up the spare height below the
  // blocks.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = blockSpacing, .alignment = UI::Alignment::fill},
             control(morning_, SettingsToggleRow::Props{.title = morningTitle,
                                                        .description = morningDescription,
                                                        .isOn = morningValue_.value(),
                                                        .onSwitch = [this](bool on) { send(Feature::MorningOverviewSwitched{on}); }}),
             control(personalized_, SettingsToggleRow::Props{.title = "personalizedNotificationsTitle",
                                                             .description = "personalizedNotificationsDescription",
                                                             .isOn = personalizedValue_.value(),
                                                             .onSwitch = [this](bool on) { send(Feature::PersonalizedSwitched{on}); }})
                 .key("personalized")
                 .hidden(),
             control(settingsLabel(settingsText(Feature::footnote), true)).into(footnote_).key("footnote").hidden().maxSize(UI::infinity),
             vstack({.spacing = plannerSpacing, .alignment = UI::Alignment::leading},
                    control(settingsLabel(settingsText("Planner"))).into(plannerTitle_).accessibility({.header = true})
                        .padding(UI::Edges::top, padding),
                    vstack({.spacing = lineSpacing, .alignment = UI::Alignment::leading},
                           hstack({.spacing = selectorSpacing, .alignment = UI::Alignment::center},
                                  control(settingsLabel(settingsText("Event notifications:"))).into(selectorLabel_),
                                  control(selector_, ZelSelectorButton::Props{
                                                         .button = selectorLook(DefaultEventNotificationChoices::title(remindersValue_.value())),
                                                         .selectorContent =
                                                             [this] {
                                                               // This is a factory: each call builds a fresh panel.
                                                               // Its presses go to this page's store, where the
                                                               // reducer toggles the choice in the shared list. The
                                                               // panel's marks and the selector's title both follow
                                                               // from that list, so neither has to tell the other.
                                                               return std::make_unique<DefaultEventNotificationSelectionView>(
                                                                   DefaultEventNotificationSelectionView::Props{
                                                                       .onPress = [this](const EventNotificationType& choice) {
                                                                         send(Feature::ChoicePressed{choice});
                                                                       }});
                                                             }}),
                                  spacer())
                               .maxSize(UI::infinity),
                           control(settingsLabel(settingsText("These will apply to all events from the calendars you choose to display in the app."), true))
                               .into(description_)
                               .maxSize(UI::infinity))
                        .maxSize(UI::infinity))
                 .padding(UI::Edges::bottom, ZelCore::SpacingManager::defaultSpacing)
                 .maxSize(UI::infinity),
             spacer())
          .padding(padding));
  tint(*footnote_, DC::gray());
  tint(*plannerTitle_, DC::gray());
  tint(*selectorLabel_, DC::neutral());
  tint(*description_, DC::gray());
  // The labels get their fonts only in this method, so the constructor has to call it once itself.
  textScaleChanged();
  // A store handed in may already know whether a model answers, so this first render brings the
  // hidden items into line with it instead of waiting for a change.
  render(shown(), UI::Transaction::none());
  // All four observers share this callback. It ignores the values it is handed and reads shown()
  // again, so a change in one source redraws the page with the current values of the other three
  // as well.
  const auto rerender = [this](const auto&, const auto&, const UI::Transaction& tx) { render(shown(), tx); };
  // Only the model is picked out of the state, since the page does not show modelName and the
  // settings have observers of their own below.
  host_.onChange(store_, [](const Feature::State& state) { return state.model; }, rerender);
  host_.onChange(morningValue_, [](bool value) { return value; }, rerender);
  host_.onChange(personalizedValue_, [](bool value) { return value; }, rerender);
  host_.onChange(remindersValue_, [](const auto& list) { return list; }, rerender);
  // Appeared makes the reducer start the model check. The answer comes later as ModelChecked and
  // brings up either the personalized row or the footnote.
  host_.onAppear([this] { send(Feature::Appeared{}); });
}

MacNotificationsSettingsView::~MacNotificationsSettingsView() = default;

// The braces fill Shown by position, so this order must match the order of its fields. The first
// two are both bool, and swapping them would still compile while each row showed the other's
// setting.
MacNotificationsSettingsView::Shown MacNotificationsSettingsView::shown() const {
  return {morningValue_.value(), personalizedValue_.value(), remindersValue_.value(), store_.state().model};
}

// Reads the layout item's own flag, so it reports what render last set. The key must be spelled as
// in the constructor, as must the one for the footnote below.
bool MacNotificationsSettingsView::showsPersonalized() const { return box_->item("personalized")->shown(); }
bool MacNotificationsSettingsView::showsFootnote() const { return box_->item("footnote")->shown(); }
// Worked out from the reminders value with the same title function that render uses, not read back
// from the button.
QString MacNotificationsSettingsView::selectorTitle() const {
  return QString::fromStdString(DefaultEventNotificationChoices::title(remindersValue_.value()));
}

// Each setProps call gets a complete Props value, callback included. A field left out would arrive
// as its default, not as the value given earlier.
void MacNotificationsSettingsView::render(const Shown& now, const UI::Transaction& tx) {
  morning_->setProps({.title = morningTitle,
                      .description = morningDescription,
                      .isOn = now.morningOverview,
                      .onSwitch = [this](bool on) { send(Feature::MorningOverviewSwitched{on}); }},
                     tx);
  personalized_->setProps({.title = "personalizedNotificationsTitle",
                           .description = "personalizedNotificationsDescription",
                           .isOn = now.personalized,
                           .onSwitch = [this](bool on) { send(Feature::PersonalizedSwitched{on}); }},
                          tx);
  // The two items are tested apart because the model has three states: checking shows neither,
  // available shows this row, and unavailable shows the footnote. A plain either-or would put up
  // the footnote before the check had ended.
  box_->item("personalized")->setShown(now.model == Feature::Model::available, tx);
  box_->item("footnote")->setShown(now.model == Feature::Model::unavailable, tx);
  const std::string title = DefaultEventNotificationChoices::title(now.reminders);
  selector_->setProps({.button = selectorLook(title),
                       .selectorContent =
                           [this] {
                             return std::make_unique<DefaultEventNotificationSelectionView>(DefaultEventNotificationSelectionView::Props{
                                 .onPress = [this](const EventNotificationType& choice) { send(Feature::ChoicePressed{choice}); }});
                           }},
                      tx);
  // The button's visible text is only the title, so the spoken name puts the row's label in front
  // of it.
  selector_->button().setAccessibleName(settingsText("Event notifications: ") + QString::fromStdString(title));
}

// Sets every label's font again from its text style. A label added to the page needs a line here,
// or it keeps its default font.
void MacNotificationsSettingsView::textScaleChanged() {
  footnote_->setFont(customFont(TextStyle::footnote));
  plannerTitle_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
  selectorLabel_->setFont(customFont(TextStyle::body));
  description_->setFont(customFont(TextStyle::footnote));
}

// Fills the whole widget, with the background colour looked up again at each paint.
void MacNotificationsSettingsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
