/*
 * Builds the notification page as two cards above a Done button and keeps its controls in step
 * with two shared values. Data runs in a circle: a switch or picker row writes the shared value
 * under withLock(), and the bindings on host_ bring the new value back to the controls through
 * setProps(). The list of default offsets drives the events switch, the selector's count and the
 * selector's visibility together, all in renderOffsets(). Done writes no preference; it sends
 * FinishedOnboarding to the store.
 */
#include "app/Sources/Onboarding/NotificationPreferencesOnboardingView.hpp"

#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double cardVerticalPadding = 14;
constexpr auto listSpring = Platform::Animation::spring(0.5, 1.0, 0);

// The key doubles as the English text: when no localized text is found, the key itself is shown.
QString localized(const char* key) { return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key)); }

// The accessible name is copied from the text once, so code that later changes the text has to set
// the name again.
std::unique_ptr<QLabel> label(const QString& text, bool wraps = false) {
  auto l = std::make_unique<QLabel>(text);
  l->setWordWrap(wraps);
  l->setAccessibleName(text);
  return l;
}

// The card surface both sections sit on.
UI::Painter cardBackground(const QWidget& owner) {
  // The appearance is looked up at each paint rather than stored, so a repaint picks up a change.
  // The owner is captured by reference and must outlive the returned painter.
  return [&owner](QPainter& p, const QRectF& r) {
    const RoundedBackground background{.borderColor = DC::border()};
    background.paint(p, r, Theme::appearanceOf(&owner));
  };
}
}  // namespace

const std::vector<NotificationPreferencesOnboardingView::Offer>& NotificationPreferencesOnboardingView::offers() {
  using Kind = EventNotificationType::Kind;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. makeSelectorContent() turns the entries into rows in this order.
  static const std::vector<Offer> all{
      {Kind::startOfEvent, "clock.badge"},
      {Kind::fiveMinutesBefore, "5.arrow.trianglehead.counterclockwise"},
      {Kind::tenMinutesBefore, "10.arrow.trianglehead.counterclockwise"},
      {Kind::fifteenMinutesBefore, "15.arrow.trianglehead.counterclockwise"},
  };
  return all;
}

std::vector<EventNotificationType> NotificationPreferencesOnboardingView::toggled(std::vector<EventNotificationType> list,
                                                                                  EventNotificationType type) {
  // With {five, ten}, toggling ten gives {five}; toggling ten again gives {five, ten}. New offsets
  // go to the end, so the stored list follows the order of the clicks, not the order of offers()
  // or of time.
  if (std::find(list.begin(), list.end(), type) != list.end()) {
    std::erase(list, type);
  } else {
    list.push_back(type);
  }
  return list;
}

// The steps depend on their order. Building the tree fills the widget pointers, then names, tints
// and fonts are applied through them, and the bindings come last because their callbacks use the
// same pointers.
NotificationPreferencesOnboardingView::NotificationPreferencesOnboardingView(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      morningOverview_(SharedKeys::morningOverview),
      defaultEventNotifications_(SharedKeys::defaultEventNotifications) {
  using namespace UI::Build;
  const double padding = ZelCore::SpacingManager::defaultPadding;

  // The values given here are only initial ones: the switches get default props and the selector a
  // count of 1, and the bindings at the end of the constructor supply the stored state. The key
  // "selector" is how renderOffsets() and isSelectorShown() find that item again, so the three
  // strings must match.
  auto sections =
      vstack({.spacing = ZelCore::SpacingManager::large, .alignment = UI::Alignment::leading},
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    hstack({},
                           control(label(localized("Morning overview"))).into(morningLabel_).fixedSize(),
                           spacer(),
                           control(morningSwitch_, AnimatedSwitch::Props{}))
                        .padding(UI::Edges::vertical, cardVerticalPadding)
                        .padding(UI::Edges::horizontal, padding)
                        .background(cardBackground(*this))
                        .align(UI::Alignment::fill),
                    control(label(localized("Schedule a daily nudge to help you stay on track with your tasks."), true))
                        .into(caption_)
                        .maxSize(UI::infinity)),
             vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
                    hstack({},
                           control(label(localized("Event Notifications"))).into(eventsLabel_).fixedSize(),
                           spacer(),
                           control(eventsSwitch_, AnimatedSwitch::Props{}))
                        .align(UI::Alignment::fill),
                    control(selector_, ZelSelectorButton::Props{
                                           .button = {.alignment = ControlAlignment::leading,
                                                      .buttonLayout = IconButtonLayout::iconText,
                                                      .buttonStyle = IconButtonStyle::active,
                                                      .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                                      .icon = "clock.badge",
                                                      .title = LocalizedStringKey("%lld active", {std::int64_t{1}})},
                                           .selectorContent = [this] { return makeSelectorContent(); }})
                        .key("selector"))
                 .padding(UI::Edges::vertical, cardVerticalPadding)
                 .padding(UI::Edges::horizontal, padding)
                 .background(cardBackground(*this))
                 .align(UI::Alignment::fill));

  // The sections node is moved into the outer stack and must not be used after this. The Done
  // action captures this and calls finish(), which reads props_ at the time of the click.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::large, .alignment = UI::Alignment::leading},
             control(label(localized("Notification Preferences"), true))
                 .into(title_)
                 .maxSize(UI::infinity)
                 .padding(UI::Edges::vertical, ZelCore::SpacingManager::large),
             std::move(sections).align(UI::Alignment::fill).maxSize(UI::infinity),
             spacer(),
             control(done_, ZelButton::Props{.text = localized("Done").toStdString(),
                                             .style = ZelButtonStyle::primary,
                                             .action = [this] { finish(); }})
                 .padding(UI::Edges::horizontal, ZelCore::SpacingManager::large)
                 .padding(UI::Edges::bottom, ZelCore::SpacingManager::medium)
                 .align(UI::Alignment::fill))
          .padding(ZelCore::SpacingManager::large));
  // Both pointers name the same box; the keyed selector item is looked up through sections_.
  sections_ = box_;

  // Each switch takes its accessible name from the label beside it, so the spoken name and the
  // visible text come from one localized string. The labels must exist by now.
  morningSwitch_->setAccessibleName(morningLabel_->text());
  eventsSwitch_->setAccessibleName(eventsLabel_->text());
  done_->setAccessibleName(localized("Done"));
  tint(*title_, DC::neutral());
  tint(*morningLabel_, DC::neutral());
  tint(*eventsLabel_, DC::neutral());
  tint(*caption_, DC::gray());
  // Sets the first fonts. The class is final, so this virtual call from the constructor reaches
  // the override below, and the labels it touches are already filled in.
  textScaleChanged();
  // A click does not change the switch's props directly: onSwitch stores the value, and the change
  // returns through this binding with its transaction. The props are built anew on each run, so
  // onSwitch has to be given again together with isOn.
  host_.bind(morningOverview_, [](bool on) { return on; }, [this](bool on, const UI::Transaction& tx) {
    morningSwitch_->setProps({.isOn = on, .onSwitch = [this](bool value) {
                                morningOverview_.withLock([value](bool& stored) { stored = value; });
                              }},
                             tx);
  });
  // Attaches listSpring to changes of the offset list. The binding on the same list passes the
  // transaction it receives on to the switch, the selector and the selector's visibility, so the
  // three change under one transaction.
  host_.animateChanges(defaultEventNotifications_, [](const auto& list) { return list; }, listSpring);
  host_.bind(defaultEventNotifications_, [](const auto& list) { return list; },
             [this](const std::vector<EventNotificationType>& list, const UI::Transaction& tx) { renderOffsets(list, tx); });
  // Each call places its second widget after its first, so the calls form a chain: morning switch,
  // events switch, selector, Done. A control added between them needs both neighbouring calls
  // adjusted.
  setTabOrder(morningSwitch_, eventsSwitch_);
  setTabOrder(eventsSwitch_, selector_);
  setTabOrder(selector_, done_);
}

// Only the stored props change and the layout stays as built. A new store takes effect with the
// next Done, because finish() reads it from props_.
void NotificationPreferencesOnboardingView::setProps(Props props, const UI::Transaction&) { props_ = std::move(props); }

// Reports the flag that renderOffsets() sets from the list, so it is a way to observe the item and
// not a second source of the state.
bool NotificationPreferencesOnboardingView::isSelectorShown() const { return sections_->item("selector")->shown(); }

// Sets the fonts anew on the existing labels, so it can run as often as the scale changes. A label
// added to the page needs its font set here as well.
void NotificationPreferencesOnboardingView::textScaleChanged() {
  title_->setFont(customFont(TextStyle::title, FontWeight::semibold));
  morningLabel_->setFont(customFont(TextStyle::body));
  eventsLabel_->setFont(customFont(TextStyle::body));
  caption_->setFont(customFont(TextStyle::footnote));
}

// Derives all the event controls from one list, so they cannot disagree. For {five, ten} the
// switch is on, the selector is shown and its count is 2; for an empty list the switch is off and
// the selector is hidden.
void NotificationPreferencesOnboardingView::renderOffsets(const std::vector<EventNotificationType>& list,
                                                          const UI::Transaction& tx) {
  // The earlier choice is not remembered. With {five, fifteen} stored, switching off stores an
  // empty list, and switching on again stores {ten}. The callback replaces the whole list under
  // the lock, and the controls follow when the binding runs.
  eventsSwitch_->setProps({.isOn = !list.empty(), .onSwitch = [this](bool on) {
                             defaultEventNotifications_.withLock([on](std::vector<EventNotificationType>& stored) {
                               stored = on ? std::vector<EventNotificationType>{EventNotificationType::Kind::tenMinutesBefore}
                                           : std::vector<EventNotificationType>{};
                             });
                           }},
                          tx);
  // The whole set of props is given again, matching the constructor's apart from the count, so a
  // change to the button's look has to be made in both places. The size is cast to a signed 64-bit
  // integer to fit "%lld".
  selector_->setProps({.button = {.alignment = ControlAlignment::leading,
                                  .buttonLayout = IconButtonLayout::iconText,
                                  .buttonStyle = IconButtonStyle::active,
                                  .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                  .icon = "clock.badge",
                                  .title = LocalizedStringKey("%lld active", {static_cast<std::int64_t>(list.size())})},
                       .selectorContent = [this] { return makeSelectorContent(); }},
                      tx);
  // The name contains the count, so it has to be renewed with each change of the list.
  selector_->setAccessibleName(QString::fromStdString(
      LocalizedStringKey("%lld active", {static_cast<std::int64_t>(list.size())}).localizedText().value_or("")));
  sections_->item("selector")->setShown(!list.empty(), tx);
}

// Builds a fresh widget on each call and passes its ownership to the caller. The row actions
// capture this, so the content must not be used after the view is gone.
std::unique_ptr<QWidget> NotificationPreferencesOnboardingView::makeSelectorContent() {
  using namespace UI::Build;
  auto content = std::make_unique<QWidget>();
  // A copy taken at the time of the call. It only decides which rows start out selected; a later
  // change shows up in the rows of the next call.
  const auto list = defaultEventNotifications_.value();
  std::vector<Node> rows;
  for (const Offer& offer : offers()) {
    const bool selected = std::find(list.begin(), list.end(), offer.type) != list.end();
    PickerButton* button = nullptr;
    // control() fills in button, which is why the accessible name can be set right after it. The
    // action captures the offset by value and toggles the list stored at the time of the click,
    // not the copy above, so several clicks in the same content add up correctly.
    rows.push_back(control(button, PickerButton::Props{.icon = offer.symbol,
                                                       .iconColor = DC::gray(),
                                                       .title = offer.type.label(),
                                                       .titleColor = DC::neutral(),
                                                       .isSelected = selected,
                                                       .multiSelect = false,
                                                       .isInsideOverlay = true,
                                                       .autoSizing = true,
                                                       .action = [this, type = offer.type] {
                                                         defaultEventNotifications_.withLock(
                                                             [type](std::vector<EventNotificationType>& stored) {
                                                               stored = toggled(std::move(stored), type);
                                                             });
                                                       }})
                       .align(UI::Alignment::fill));
    button->setAccessibleName(QString::fromStdString(offer.type.label()));
  }
  // The rows are moved into a box on the content widget, with no spacing so that they touch.
  UI::Box::make(content.get(), stack(UI::StackLayout::Kind::vertical, {.spacing = 0}, std::move(rows)));
  return content;
}

// The send is all that ends the page: OnboardingFeature::reduce() sets the shared flag and starts
// the sync, and nothing here waits for either.
void NotificationPreferencesOnboardingView::finish() {
  buttonSensoryFeedback_ = !buttonSensoryFeedback_;
  props_.store.send(OnboardingFeature::FinishedOnboarding{});
}

}  // namespace Vorna
