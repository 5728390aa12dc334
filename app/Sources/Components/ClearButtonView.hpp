#pragma once

// The clear button's view: the symbol and title in the headline font at the state's weight, on
// a rounded tint (the accent at 0.35 while selected, at 0.1 under the pointer, light grey at 0.15
// otherwise). Clicks and the pointer's entering and leaving go to the store with the quick spring.

#include "app/Sources/Components/ClearButton.hpp"
#include "app/Sources/Components/PaintedButton.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class ClearButtonView final : public PaintedButton {
  Q_OBJECT
 public:
  using Store = Platform::Store<ClearButton>;
  explicit ClearButtonView(Store store, QWidget* parent = nullptr);
  ~ClearButtonView() override;

  QColor backgroundFill() const;
  QColor titleColor() const;
  QSize sizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  QFont buttonFont() const;
  Platform::UI::StoreRef<ClearButton> store_;
  std::unique_ptr<Platform::UI::HoverTracker> hover_;  // goes first: its callbacks use the store
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
