/*
 * Builds one vertical column of picker rows for choosing how an event repeats, and answers
 * questions about which rows are on view. The constructor makes the whole column in one go from
 * props_; nothing here changes props_ afterwards, so hasRecurrence and the frequencies hold for
 * the life of the widget. A pressed row runs its callback from props_ if one is set, a quick row
 * first turning its frequency into a rule with quickRule. The lookups rely on quick_ having the
 * same order as props_.quickFrequencies.
 */
#include "app/Sources/Planner/EventEditor/MacEventRecurrenceMenuView.hpp"

#include <QPainter>

#include <algorithm>
#include <string>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/TaskRecurrenceDraftState.hpp"
#include "app/Sources/TaskEditor/MacTaskRecurrenceMenuView.hpp"
#include "app/Sources/TaskEditor/RecurrenceSummary.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

// Only the anchor, the frequency and the calendar go in, so everything else in the rule is the
// draft's own default.
ZelCore::Recurrence MacEventRecurrenceMenuView::quickRule(Frequency frequency, Platform::Date anchor,
                                                          const Platform::Calendar& calendar) {
  return TaskRecurrenceDraftState(anchor, frequency, calendar).recurrence();
}

MacEventRecurrenceMenuView::MacEventRecurrenceMenuView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  std::vector<Node> children;
  // Sized in full before the loop, because control() is handed a reference to each element;
  // growing the vector later could move the elements and leave those references dangling.
  quick_.assign(props_.quickFrequencies.size(), nullptr);
  for (std::size_t i = 0; i < props_.quickFrequencies.size(); ++i) {
    const auto frequency = props_.quickFrequencies[i];
    auto row = MacTaskRecurrenceMenuView::rowProps(MacTaskRecurrenceMenuView::title(frequency), MacTaskRecurrenceMenuView::icon(frequency),
                            ZelButtonStyle::primary, [this, frequency] {
                              // The rule is worked out at the press, not while the menu is built.
                              // The frequency is captured by value, as the loop's variable is gone
                              // by then.
                              if (props_.onQuickSelected) {
                                props_.onQuickSelected(quickRule(frequency, props_.anchorDate, props_.calendar));
                              }
                            });
    // A frequency without a summary for this anchor simply gets a row with no subtitle.
    if (auto subtitle = RecurrenceSummary::text(frequency, props_.anchorDate, props_.calendar)) {
      row.subtitle = LocalizedStringKey(std::move(*subtitle));
    }
    children.push_back(control(quick_[i], std::move(row)).maxSize(UI::infinity));
  }
  children.push_back(control(custom_, MacTaskRecurrenceMenuView::rowProps("Custom...", "slider.horizontal.3", ZelButtonStyle::primary,
                                                   [this] {
                                                     if (props_.onCustomSelected) props_.onCustomSelected();
                                                   }))
                         .maxSize(UI::infinity));
  children.push_back(
      shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::border().opacity(MacTaskRecurrenceMenuView::dividerOpacity))); })
          .frame(std::nullopt, 1)
          .maxSize(UI::infinity, 1)
          .key("divider")
          .hidden(!props_.hasRecurrence));
  // Made even when the event does not repeat, and then only hidden. So clear_ alone does not tell
  // whether the row is on view; hasRecurrence does.
  children.push_back(control(clear_, MacTaskRecurrenceMenuView::rowProps("Does not repeat", "repeat.slash", ZelButtonStyle::destructive,
                                                  [this] {
                                                    if (props_.onClearSelected) props_.onClearSelected();
                                                  }))
                         .maxSize(UI::infinity)
                         .key("clear")
                         .hidden(!props_.hasRecurrence));
  // Wider with larger text, so that no title is cut.
  box_ = UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = 0, .alignment = UI::Alignment::center},
                                   std::move(children))
                                 .frame(menuWidth * MacTaskRecurrenceMenuView::textScale()));
}

MacEventRecurrenceMenuView::~MacEventRecurrenceMenuView() = default;

// The position in quickFrequencies is also the index in quick_: a frequency found second gives
// quick_[1]. One that is not offered gives null, and a duplicate gives the row of its first place.
PickerButton* MacEventRecurrenceMenuView::quickRow(Frequency frequency) const {
  const auto it = std::find(props_.quickFrequencies.begin(), props_.quickFrequencies.end(), frequency);
  return it == props_.quickFrequencies.end() ? nullptr
                                             : quick_[static_cast<std::size_t>(it - props_.quickFrequencies.begin())];
}

std::vector<PickerButton*> MacEventRecurrenceMenuView::shownRows() const {
  std::vector<PickerButton*> out = quick_;
  out.push_back(custom_);
  if (props_.hasRecurrence) out.push_back(clear_);
  return out;
}

// The key must match the one the constructor gives the divider's node.
bool MacEventRecurrenceMenuView::showsDivider() const { return box_->item("divider")->shown(); }

}  // namespace Vorna
