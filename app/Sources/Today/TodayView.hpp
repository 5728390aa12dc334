#pragma once

// The Today page as the detail column shows it: for now an empty page on the column's
// background, holding the store it was first given.

#include <QWidget>

#include "app/Sources/Today/TodayFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class TodayView final : public QWidget {
  Q_OBJECT
 public:
  using Store = Platform::StoreOf<TodayFeature::State, TodayFeature::Action>;
  explicit TodayView(Store store, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Store store_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
