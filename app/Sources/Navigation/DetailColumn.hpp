#pragma once

// The main window's middle column: the Today page, at least 600 wide, on the column's store. It
// tells its feature when it comes on screen and when the sidebar's page becomes a project page
// (only on changes: a project page already selected when the column first shows is not asked
// for). The store given first stays for the view's lifetime.
//
// The main window places it between the sidebar and the tray in a place at least 400 wide, on
// the "Background" colour, with a store made from the root's own "selectedPage":
//   auto column = std::make_unique<DetailColumn>(
//       Platform::makeStore<DetailColumnFeature>(DetailColumnFeature::State(selectedPage)));

#include <QWidget>

#include "app/Sources/Navigation/DetailColumnFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class TodayView;

class DetailColumn final : public QWidget {
  Q_OBJECT
 public:
  using Store = Platform::Store<DetailColumnFeature>;
  static constexpr int minimumContentWidth = 600;

  explicit DetailColumn(Store store, QWidget* parent = nullptr);
  ~DetailColumn() override;

  TodayView& todayView() const { return *today_; }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Platform::UI::StoreRef<DetailColumnFeature> store_;
  TodayView* today_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
