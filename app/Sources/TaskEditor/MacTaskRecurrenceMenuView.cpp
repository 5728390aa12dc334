/*
 * Builds the repeat menu's rows once and then keeps them in step with the edited task. The
 * constructor lays out the quick rows, the custom row, the divider and the clear row, then binds
 * the store: shown reduces the editor's state to subtitles and a repeat flag, and render puts
 * these on the existing rows. Taps on the quick and clear rows go back to the store through send,
 * while the custom row calls the host. The frequency list, quick_ and the subtitles are matched by
 * index, so they must keep the same length and order.
 */
#include "app/Sources/TaskEditor/MacTaskRecurrenceMenuView.hpp"

#include <QPainter>

#include <algorithm>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/TaskEditor/RecurrenceSummary.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::Recurrence;

namespace {
constexpr auto menuSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
}  // namespace

PickerButton::Props MacTaskRecurrenceMenuView::rowProps(LocalizedStringKey title, std::string icon, ZelButtonStyle style,
                                                         std::function<void()> action) {
  return {.buttonStyle = style,
          .icon = std::move(icon),
          .iconColor = DC::gray(),
          .title = std::move(title),
          .titleColor = DC::neutral(),
          .isInsideOverlay = true,
          .autoSizing = true,
          .action = std::move(action)};
}

LocalizedStringKey MacTaskRecurrenceMenuView::title(Recurrence::Frequency frequency) {
  switch (frequency) {
    case Recurrence::Frequency::daily: return "Every day";
    case Recurrence::Frequency::weekly: return "Every week";
    case Recurrence::Frequency::monthly: return "Every month";
    case Recurrence::Frequency::yearly: return "Every year";
  }
  // Reached only by a value outside the enumeration; the switch has no default case, so compilers
  // can warn when a new frequency is not handled.
  return "Every day";
}

std::string MacTaskRecurrenceMenuView::icon(Recurrence::Frequency frequency) {
  switch (frequency) {
    case Recurrence::Frequency::daily: return "daily";
    case Recurrence::Frequency::weekly: return "weekly";
    case Recurrence::Frequency::monthly: return "monthly";
    case Recurrence::Frequency::yearly: return "yearly";
  }
  return "daily";
}

MacTaskRecurrenceMenuView::MacTaskRecurrenceMenuView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), clock_(Platform::Dependency<Platform::DateKey>{}()) {
  using namespace UI::Build;
  store_.replace(props_.store, UI::Transaction::none());
  std::vector<Node> children;
  // Sized before the loop because each control is tied to its slot in this vector; growing it
  // while the rows are being described could move the slots.
  quick_.assign(props_.quickFrequencies.size(), nullptr);
  for (std::size_t i = 0; i < props_.quickFrequencies.size(); ++i) {
    const auto frequency = props_.quickFrequencies[i];
    children.push_back(control(quick_[i], rowProps(title(frequency), icon(frequency), ZelButtonStyle::primary,
                                              [this, frequency] { send(TaskEditorFeature::QuickRecurrenceSelected{frequency}); }))
                           .maxSize(UI::infinity)
                           .key("quick" + std::to_string(i)));
  }
  children.push_back(control(custom_, rowProps("Custom...", "slider.horizontal.3", ZelButtonStyle::primary,
                                          [this] {
                                            // This row sends nothing to the store: opening the
                                            // full editor is up to the host, which may have given
                                            // no callback.
                                            if (props_.onCustomSelected) props_.onCustomSelected();
                                          }))
                         .maxSize(UI::infinity)
                         .key("custom"));
  // The divider and the clear row start hidden; render shows both together once the task is known
  // to repeat.
  children.push_back(shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::border().opacity(dividerOpacity))); })
                         .frame(std::nullopt, 1)
                         .maxSize(UI::infinity, 1)
                         .key("divider")
                         .hidden());
  children.push_back(control(clear_, rowProps("Does not repeat", "repeat.slash", ZelButtonStyle::destructive,
                                         [this] { send(TaskEditorFeature::ClearRecurrenceSelected{}); }))
                         .maxSize(UI::infinity)
                         .key("clear")
                         .hidden());
  // The width grows with the text but never shrinks below 240: a font factor of 1.25 gives 300,
  // one of 0.9 still gives 240.
  box_ = UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = 0, .alignment = UI::Alignment::center},
                                   std::move(children))
                                 .frame(menuWidth * textScale()));
  // Bound last, since render works on the rows and on box_, which must exist by then.
  host_.bind(store_, [this](const TaskEditorFeature::State& s) { return shown(s); },
             [this](const Shown& value, const UI::Transaction& tx) { render(value, tx); });
}

MacTaskRecurrenceMenuView::~MacTaskRecurrenceMenuView() = default;

// The menu is made each time its panel opens; it widens with larger text so that no title is cut.
double MacTaskRecurrenceMenuView::textScale() { return std::max(1.0, Platform::Shared(ZelCore::fontFactor).value()); }

// Takes over the new callback and store but keeps the first frequency list, because render and
// quickRow use positions in that list as indexes into quick_. A list of another length would break
// that pairing.
void MacTaskRecurrenceMenuView::setProps(Props props, const UI::Transaction& tx) {
  // The rows are made once for the frequencies given first; the host always offers the same four.
  props.quickFrequencies = props_.quickFrequencies;
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

MacTaskRecurrenceMenuView::Shown MacTaskRecurrenceMenuView::shown(const TaskEditorFeature::State& state) const {
  const Platform::Date now = clock_();
  // The same anchor as in quickRule, so a subtitle describes the rule that would start from this
  // date. For a task without an effective start it is the present moment: on a Monday the weekly
  // row then reads "Every Monday".
  const Platform::Date anchor = state.task.effectiveStartDate(now).value_or(now);
  Shown out;
  for (const auto frequency : props_.quickFrequencies) {
    out.subtitles.push_back(RecurrenceSummary::text(frequency, anchor, calendar_));
  }
  // A task marked as repeating but carrying no rule counts too, so that its repeat can also be
  // cleared.
  out.repeats = state.task.recurrence.has_value() || state.task.isRepeating.value_or(false);
  return out;
}

void MacTaskRecurrenceMenuView::render(const Shown& value, const UI::Transaction& tx) {
  for (std::size_t i = 0; i < quick_.size(); ++i) {
    const auto frequency = props_.quickFrequencies[i];
    // The props are built whole again, with title, icon and action, because setProps replaces the
    // full set and not just the subtitle.
    auto props = rowProps(title(frequency), icon(frequency), ZelButtonStyle::primary,
                     [this, frequency] { send(TaskEditorFeature::QuickRecurrenceSelected{frequency}); });
    // Daily has no subtitle, so its row keeps the title alone.
    if (value.subtitles[i]) props.subtitle = LocalizedStringKey(*value.subtitles[i]);
    quick_[i]->setProps(std::move(props), tx);
  }
  box_->item("divider")->setShown(value.repeats, tx);
  box_->item("clear")->setShown(value.repeats, tx);
}

// Without a store the action is dropped. With one, it is sent with the menu's spring, so changes
// that follow from it can move with the same animation.
void MacTaskRecurrenceMenuView::send(TaskEditorFeature::Action action) const {
  if (store_.hasStore()) store_->send(std::move(action), menuSpring);
}

std::vector<PickerButton*> MacTaskRecurrenceMenuView::rows() const {
  std::vector<PickerButton*> out = quick_;
  out.push_back(custom_);
  out.push_back(clear_);
  return out;
}

// The position found in the frequency list is the row's index in quick_. A frequency that is not
// offered gives null, and one listed twice gives its first row.
PickerButton* MacTaskRecurrenceMenuView::quickRow(Recurrence::Frequency frequency) const {
  const auto it = std::find(props_.quickFrequencies.begin(), props_.quickFrequencies.end(), frequency);
  return it == props_.quickFrequencies.end() ? nullptr : quick_[static_cast<std::size_t>(it - props_.quickFrequencies.begin())];
}

bool MacTaskRecurrenceMenuView::showsClearRow() const { return box_->item("clear")->shown(); }

}  // namespace Vorna
