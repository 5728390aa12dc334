/*
 * Shows the store's presets as picker rows and sends taps back. The store reference feeds each
 * state to render, which rebuilds the rows through rowProps; a tap sends IntervalButtonTapped, the
 * reducer records it, and the new state returns to render as a moved mark. The static helpers work
 * from their arguments alone, so they can be used without a view.
 */
#include "app/Sources/Components/RecurrenceSelectionView.hpp"

#include "app/Sources/Components/PickerListView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double listMaxHeight = 320;
constexpr auto tapSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
const std::string customEntry = "Custom...";

std::string lowerCased(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values, which bytes of non-ASCII text can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

RecurrenceSelectionView::RecurrenceSelectionView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The first store is put in place without animation, before the binding below reads from it. The
  // list starts with no items; render adds them.
  store_.replace(props_.store, UI::Transaction::none());
  UI::Box::make(this, control(list_, PickerListView::Props{.width = listWidth,
                                                           .maxHeight = listMaxHeight,
                                                           .contentPadding = UI::Insets::of(UI::Edges::all, ZelCore::SpacingManager::defaultSpacing)}));
  host_.bind(store_, [](const RecurrenceSelectionFeature::State& s) { return s; },
             [this](const RecurrenceSelectionFeature::State& s, const UI::Transaction& tx) { render(s, tx); });
}

RecurrenceSelectionView::~RecurrenceSelectionView() = default;

void RecurrenceSelectionView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  // The binding made in the constructor watches store_ itself, so swapping the store inside it is
  // enough and nothing is bound again.
  store_.replace(props_.store, tx);
}

// The match is case-sensitive, unlike isSelected: "Weekly" gives "Every week", but a stored
// frequency such as "weekly" gives an empty title. Pass list entries here, not selectedInterval.
LocalizedStringKey RecurrenceSelectionView::presetTitle(const std::string& entry, const LocalizedStringKey& customTitle) {
  if (entry == "Daily") return "Every day";
  if (entry == "Weekly") return "Every week";
  if (entry == "Monthly") return "Every month";
  if (entry == "Yearly") return "Every year";
  if (entry == customEntry) return customTitle;
  return "";
}

std::optional<LocalizedStringKey> RecurrenceSelectionView::presetLabel(const RecurrenceSelectionFeature::State& state,
                                                                       const std::string& entry, const Platform::Calendar& calendar) {
  if (!state.startDate) return std::nullopt;
  const Platform::Date start = *state.startDate;
  if (entry == "Weekly") return LocalizedStringKey("On %@", {ZelCore::weekdayName(start, calendar)});
  if (entry == "Monthly") return LocalizedStringKey("On the %@", {ZelCore::ordinalDayString(start, calendar)});
  if (entry == "Yearly") {
    return LocalizedStringKey("On %@ %@", {ZelCore::monthName(start, calendar), ZelCore::ordinalDayString(start, calendar)});
  }
  return std::nullopt;
}

bool RecurrenceSelectionView::isSelected(const RecurrenceSelectionFeature::State& state, const std::string& entry) {
  // Both sides are lowered because selectedInterval may hold a tapped preset or the task's
  // frequency: "Weekly" and "weekly" both mark the "Weekly" row. An empty selection matches none
  // of the presets.
  return lowerCased(state.selectedInterval) == lowerCased(entry);
}

void RecurrenceSelectionView::render(const RecurrenceSelectionFeature::State& state, const UI::Transaction& tx) {
  // The props are made whole each time, so the sizes and padding given in the constructor must be
  // repeated here or they would fall back to their defaults.
  PickerListView::Props props{.width = listWidth, .maxHeight = listMaxHeight, .contentPadding = UI::Insets::of(UI::Edges::all, ZelCore::SpacingManager::defaultSpacing)};
  for (const auto& entry : state.intervals) {
    if (entry == customEntry) continue;  // the desktop list leaves the custom rule to the repeat menu
    props.items.push_back({.key = entry, .row = rowProps(state, entry, customEntry, store_)});
  }
  list_->setProps(std::move(props), tx);
}

// The action keeps the store by reference, so the caller must pass one that lives as long as the
// row, never a temporary. The entry is copied, since it may belong to a state that is gone by the
// time of the tap.
PickerButton::Props RecurrenceSelectionView::rowProps(const RecurrenceSelectionFeature::State& state, const std::string& entry,
                                                      const LocalizedStringKey& customTitle,
                                                      const UI::StoreRef<RecurrenceSelectionFeature>& store) {
  return {.buttonStyle = ZelButtonStyle::primary,
          .iconColor = DC::gray(),
          .title = presetTitle(entry, customTitle),
          .titleColor = DC::neutral(),
          .subtitle = presetLabel(state, entry),
          .isSelected = isSelected(state, entry),
          .multiSelect = false,
          .isInsideOverlay = true,
          .autoSizing = true,
          // The view owns its store reference and its rows, so the reference outlives every tap.
          .action = [&store, entry] {
            if (store.hasStore()) store->send(RecurrenceSelectionFeature::IntervalButtonTapped{entry}, tapSpring);
          }};
}

}  // namespace Vorna
