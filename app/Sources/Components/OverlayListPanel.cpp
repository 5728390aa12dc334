/*
 * Provides the padded, rounded surface of an overlay list and swaps its content through a single
 * slot. A caller passes show() a factory for the content; scrolled() is a helper that wraps
 * finished rows in a scrolling view of limited height, and its result can serve as that content.
 */
#include "app/Sources/Components/OverlayListPanel.hpp"

#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/Sources/Components/ScrollGradientOverlay.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/SiblingOverlay.hpp"

namespace Vorna {

namespace UI = Platform::UI;

OverlayListPanel::OverlayListPanel(OverlayListLook look, QWidget* parent)
    : ControlWidget(parent), look_(std::move(look)), slot_(*this, UI::Transition::identity()) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::leading}, slot_.item())
                          .padding(look_.padding)
                          .background([this](QPainter& p, const QRectF& r) {
                            RoundedBackground{.backgroundColor = look_.background,
                                              .borderColor = look_.border,
                                              .cornerRadius = look_.cornerRadius,
                                              .showBorder = look_.showsBorder}
                                .paint(p, r, Theme::appearanceOf(this));
                          }));
}

void OverlayListPanel::show(const std::function<std::unique_ptr<QWidget>()>& make) {
  // The counter gives each call a key of its own, so new content is never taken for the content
  // already shown.
  slot_.show(++shown_, make, UI::Transaction::none());
}

std::unique_ptr<QWidget> OverlayListPanel::scrolled(std::unique_ptr<QWidget> rows, double width, double maxHeight,
                                                    bool onCard) {
  using namespace UI::Build;
  // Rows that wrap are measured at the given width, others by their size hint. The view then takes
  // the smaller of this and maxHeight: with a limit of 200, rows of 150 get 150 and rows of 400
  // get 200 and scroll.
  const int height = rows->hasHeightForWidth() ? rows->heightForWidth(static_cast<int>(width)) : rows->sizeHint().height();
  auto scroll = std::make_unique<UI::ScrollView>(UI::ScrollOptions{.axis = UI::Axis::vertical, .showsIndicators = false});
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setContent(std::move(rows));
  // Taken before the move below, which leaves the pointer empty; the gradient still needs the
  // view.
  QWidget& view = *scroll;
  auto holder = std::make_unique<QWidget>();
  UI::Box::make(holder.get(), vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                                     control(std::move(scroll)).frame(width, std::min<double>(height, maxHeight))));
  // Laid last, once the view sits in the holder, because the gradient is placed as the view's
  // sibling and not inside its scrolling content.
  UI::SiblingOverlay::lay(view, std::make_unique<ScrollGradientOverlay>(
                                   ScrollGradientOverlay::Props{.axis = UI::Axis::vertical, .isInsidePicker = !onCard}));
  return holder;
}

}  // namespace Vorna
