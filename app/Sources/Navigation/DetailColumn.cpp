/*
 * Wraps one page in a column and reports two things to the column's store: that it was shown and
 * that a project was selected. The store is kept before the layout is built, since the page's own
 * store is scoped from it.
 */
#include "app/Sources/Navigation/DetailColumn.hpp"

#include "app/Sources/Today/TodayView.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

DetailColumn::DetailColumn(Store store, QWidget* parent) : QWidget(parent) {
  store_.keepFirst([&] { return std::move(store); });
  setMinimumWidth(minimumContentWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  using namespace Platform::UI::Build;
  Platform::UI::Box::make(
      this, vstack({.spacing = 0, .alignment = Platform::UI::Alignment::fill},
                   control(today_, store_->scope<&DetailColumnFeature::State::todayState,
                                                 &DetailColumnFeature::TodayAction::action>())
                       .maxSize(Platform::UI::infinity, Platform::UI::infinity)));
  // Only changes of the page are reported; the page selected when the column first shows is not.
  host_.onChange(
      store_, [](const DetailColumnFeature::State& s) { return s.selectedPage.value(); },
      [this](const Panel&, const Panel& now, const Platform::UI::Transaction&) {
        // A change to any other kind of page sends nothing.
        if (now.kind == Panel::Kind::project) store_->send(DetailColumnFeature::UpdateProject{now.id});
      });
}

DetailColumn::~DetailColumn() = default;

// The height of 0 leaves the column's height to the window; only the width is held.
QSize DetailColumn::minimumSizeHint() const { return {minimumContentWidth, 0}; }
QSize DetailColumn::sizeHint() const { return {minimumContentWidth, 600}; }

// Qt calls this each time the widget is shown, so OnAppear can be sent more than once in the
// view's lifetime.
void DetailColumn::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  store_->send(DetailColumnFeature::OnAppear{});
}

}  // namespace Vorna
