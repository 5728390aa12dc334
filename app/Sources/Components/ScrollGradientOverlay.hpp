#pragma once

// Fades a scroll view's content out towards both ends of its axis: a strip at each end blends from
// the surface colour into transparency, at every scroll position. Vertical strips inside a picker
// fade to the dark overlay colour, otherwise to the "Background" asset. It is laid over the scroll
// view as its sibling:
//
//   UI::SiblingOverlay::lay(*scroll, std::make_unique<ScrollGradientOverlay>(ScrollGradientOverlay::Props{
//                                        .axis = UI::Axis::vertical, .isInsidePicker = true}));

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Geometry.hpp"

namespace Vorna {

class ScrollGradientOverlay final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::UI::Axis axis = Platform::UI::Axis::vertical;
    bool isInsidePicker = false;
    double height = 12;  // the top and bottom strips
    double width = 8;    // the leading and trailing strips
    bool operator==(const Props&) const = default;
  };
  explicit ScrollGradientOverlay(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  ZelCore::ThemedColor fadeColor() const;
  const Props& props() const { return props_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

}  // namespace Vorna
