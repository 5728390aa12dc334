/*
 * Builds the option rows a single time and afterwards refreshes them by pushing complete props
 * into the same widgets. A change of the stored option, new owner props and showing the view all
 * lead to render, which reads the clock, the calendar and the stored string afresh. A tap goes the
 * other way: the row's action calls choose, which writes the shared string, and the binding on
 * that string then moves the mark.
 */
#include "app/Sources/Today/TodayDisplayOptionSelectorView.hpp"

#include <string>

#include "app/Sources/Components/PickerButton.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr Platform::Animation chooseSpring = Platform::Animation::spring(0.5, 1.0, 0);

// The enumerator's number is the index into rows_, so the options must be numbered from 0 without
// gaps.
std::size_t position(TodayDisplayOption option) { return static_cast<std::size_t>(option); }
}  // namespace

TodayDisplayOptionSelectorView::TodayDisplayOptionSelectorView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The stack below lists its rows by hand. Another number of options stops the build here, where
  // otherwise an entry of rows_ would stay null and render would dereference it.
  static_assert(allTodayDisplayOptions.size() == 5);
  const auto row = [this](std::size_t i) { return control(rows_[i], PickerButton::Props{}); };
  UI::Box::make(this, vstack({.spacing = rowSpacing, .alignment = UI::Alignment::center}, row(0), row(1), row(2),
                             row(3), row(4)));
  host_.bind(selected_, [](const std::string& stored) { return stored; },
             [this](const std::string&, const UI::Transaction& tx) { render(tx); });
}

void TodayDisplayOptionSelectorView::setProps(Props props, const UI::Transaction& tx) {
  // The row actions call choose, which reads props_ at the moment of the tap, so a replaced
  // onSelect takes effect at once.
  props_ = std::move(props);
  render(tx);
}

PickerButton& TodayDisplayOptionSelectorView::row(TodayDisplayOption option) const { return *rows_[position(option)]; }

void TodayDisplayOptionSelectorView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  render(UI::Transaction::none());  // the dates are today's, however long ago it was made
}

void TodayDisplayOptionSelectorView::render(const UI::Transaction& tx) {
  // One reading of the clock and calendar serves the whole pass, so the subtitles agree with each
  // other even if midnight falls during the loop.
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const Platform::Calendar calendar = Platform::Calendar::current();
  const std::string stored = selected_.value();
  for (TodayDisplayOption option : allTodayDisplayOptions) {
    std::optional<LocalizedStringKey> shownSubtitle;
    if (auto text = subtitle(option, now, calendar)) shownSubtitle = LocalizedStringKey(std::move(*text));
    // A stored string that equals no option's raw value leaves all rows unmarked. The action
    // captures the option by value because the loop variable is gone by the time of a tap.
    rows_[position(option)]->setProps({.buttonStyle = ZelButtonStyle::primary,
                                       .icon = std::nullopt,
                                       .iconColor = DC::gray(),
                                       .title = LocalizedStringKey(std::string(title(option))),
                                       .titleColor = DC::neutral(),
                                       .subtitle = std::move(shownSubtitle),
                                       .description = std::nullopt,
                                       .isSelected = stored == rawValue(option),
                                       .multiSelect = false,
                                       .isInsideOverlay = false,
                                       .autoSizing = true,
                                       .action = [this, option] { choose(option); }},
                                      tx);
  }
}

void TodayDisplayOptionSelectorView::choose(TodayDisplayOption option) {
  UI::withAnimation(chooseSpring, [&] {
    // The check is needed because calling an empty std::function throws. Picking the option
    // already stored still tells the owner.
    if (props_.onSelect) props_.onSelect();
    selected_.set(std::string(rawValue(option)));
  });
}

}  // namespace Vorna
