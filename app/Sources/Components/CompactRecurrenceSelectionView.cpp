/*
 * Shows one picker button per recurrence interval in a column and keeps them in step with the
 * store. The intervals are read once, at construction; later states refresh the props of the same
 * rows through render. RecurrenceSelectionView::rowProps supplies what a row holds, both when it
 * is made and when it is updated.
 */
#include "app/Sources/Components/CompactRecurrenceSelectionView.hpp"

#include <algorithm>
#include <iterator>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/RecurrenceSelectionView.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
const LocalizedStringKey customTitle = "Custom...";
}  // namespace

CompactRecurrenceSelectionView::CompactRecurrenceSelectionView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Must come before the intervals are read from store_ on the next line.
  store_.replace(props_.store, UI::Transaction::none());
  entries_ = store_.state().intervals;
  std::vector<Node> rows;
  // Sized before the loop because control is given the slots themselves to fill; growing the
  // vector meanwhile could move them.
  rows_.assign(entries_.size(), nullptr);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    rows.push_back(control(rows_[i], RecurrenceSelectionView::rowProps(store_.state(), entries_[i], customTitle, store_))
                       .maxSize(UI::infinity)
                       .align(UI::Alignment::fill));
  }
  UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::center},
                            std::move(rows)));
  host_.bind(store_, [](const RecurrenceSelectionFeature::State& s) { return s; },
             [this](const RecurrenceSelectionFeature::State& s, const UI::Transaction& tx) { render(s, tx); });
}

CompactRecurrenceSelectionView::~CompactRecurrenceSelectionView() = default;

void CompactRecurrenceSelectionView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

PickerButton* CompactRecurrenceSelectionView::row(const std::string& entry) const {
  const auto it = std::find(entries_.begin(), entries_.end(), entry);
  // entries_ and rows_ run in parallel, so the position found in one picks the button in the
  // other. An unknown entry gives null, a repeated one its first row.
  return it == entries_.end() ? nullptr : rows_[static_cast<std::size_t>(std::distance(entries_.begin(), it))];
}

void CompactRecurrenceSelectionView::render(const RecurrenceSelectionFeature::State& state, const UI::Transaction& tx) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    rows_[i]->setProps(RecurrenceSelectionView::rowProps(state, entries_[i], customTitle, store_), tx);
  }
}

}  // namespace Vorna
