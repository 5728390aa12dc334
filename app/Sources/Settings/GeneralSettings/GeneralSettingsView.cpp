/*
 * Shows two preference switches and keeps them in step with their shared values. A flipped switch
 * writes the shared value directly, without sending an action to the store; the observers on those
 * values then call render, which sets both rows from the values. A change made elsewhere takes the
 * same path, so the rows show it too.
 */
#include "app/Sources/Settings/GeneralSettings/GeneralSettingsView.hpp"

#include <QPainter>

#include "app/Sources/Settings/SettingsToggleRow.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double generalRowSpacing = 32;
// The texts are constants because the constructor and render each pass a full set of props for the
// row, and the two must agree.
constexpr const char* showNewFeaturesTitle = "Show New Features";
constexpr const char* showNewFeaturesDescription =
    "Choose if you want the New Features card to be displayed when updates are available.";
constexpr const char* highlightDeadlinesTitle = "Pin Deadline Tasks in Today";
constexpr const char* highlightDeadlinesDescription =
    "Choose whether due and overdue tasks appear in a Deadlines card at the top of Today.";
}  // namespace

// The value handles are read from props_, not from the parameter, which has been moved from by
// then. This relies on props_ being declared before them in the class, as members are initialised
// in declaration order.
GeneralSettingsView::GeneralSettingsView(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      showNewFeaturesValue_(props_.store.state().showNewFeatures),
      highlightDeadlinesValue_(props_.store.state().highlightDeadlinesInToday) {
  using namespace UI::Build;
  const double padding = ZelCore::SpacingManager::defaultPadding;
  const auto& state = props_.store.state();
  // The rows start with their titles and current values but without an onSwitch handler; the first
  // render below supplies it.
  UI::Box::make(this,
                vstack({.spacing = generalRowSpacing, .alignment = UI::Alignment::fill},
                       control(showNewFeatures_, SettingsToggleRow::Props{.symbol = "sparkles",
                                                                          .title = showNewFeaturesTitle,
                                                                          .description = showNewFeaturesDescription,
                                                                          .isOn = state.showNewFeatures.value()})
                           .padding(UI::Edges::horizontal, padding),
                       control(highlightDeadlines_, SettingsToggleRow::Props{.symbol = "flag.checkered",
                                                                             .title = highlightDeadlinesTitle,
                                                                             .description = highlightDeadlinesDescription,
                                                                             .isOn = state.highlightDeadlinesInToday.value()})
                           .padding(UI::Edges::horizontal, padding),
                       spacer())
                    .padding(UI::Edges::vertical, padding));
  // Reads both values at the moment of the call, so a render prompted by one of them also has the
  // current value of the other.
  const auto shown = [this] { return Shown{showNewFeaturesValue_.value(), highlightDeadlinesValue_.value()}; };
  // Needed even though the rows already show the right values, because this call connects the
  // switches to the shared values.
  render(shown(), UI::Transaction::none());
  // Both observers select the same pair and ignore the value passed to them. If only the first
  // preference goes from false to true, the pair changes from {false, x} to {true, x} and both
  // rows are set again, the second with its value unchanged.
  host_.onChange(showNewFeaturesValue_, [shown](const auto&) { return shown(); },
                 [this](const auto&, const Shown& now, const UI::Transaction& tx) { render(now, tx); });
  host_.onChange(highlightDeadlinesValue_, [shown](const auto&) { return shown(); },
                 [this](const auto&, const Shown& now, const UI::Transaction& tx) { render(now, tx); });
}

GeneralSettingsView::~GeneralSettingsView() = default;

void GeneralSettingsView::setProps(Props props, const UI::Transaction&) { props_ = std::move(props); }

// Passes complete props to both rows each time, handlers included, since a set without onSwitch
// would leave the switch with nothing to call.
void GeneralSettingsView::render(const Shown& shown, const UI::Transaction& tx) {
  // The switches write the shared values themselves; the state follows them.
  showNewFeatures_->setProps({.symbol = "sparkles",
                              .title = showNewFeaturesTitle,
                              .description = showNewFeaturesDescription,
                              .isOn = shown.showNewFeatures,
                              .onSwitch =
                                  [this](bool on) {
                                    // Writes only the value and does not touch the row; the
                                    // observer of this value brings the new position back through
                                    // render.
                                    showNewFeaturesValue_.withLock([on](bool& value) { value = on; });
                                  }},
                             tx);
  highlightDeadlines_->setProps({.symbol = "flag.checkered",
                                 .title = highlightDeadlinesTitle,
                                 .description = highlightDeadlinesDescription,
                                 .isOn = shown.highlightDeadlinesInToday,
                                 .onSwitch =
                                     [this](bool on) {
                                       highlightDeadlinesValue_.withLock([on](bool& value) { value = on; });
                                     }},
                                tx);
}

void GeneralSettingsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
