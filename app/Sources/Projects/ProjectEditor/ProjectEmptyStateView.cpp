/*
 * Shows a single faint icon, centred between two spacers, as a decoration that accessibility
 * skips. The box is built once in the constructor; later props only rename the symbol kept in
 * icon_, so its size and tint stay as first set.
 */
#include "app/Sources/Projects/ProjectEditor/ProjectEmptyStateView.hpp"

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

ProjectEmptyStateView::ProjectEmptyStateView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The "icon" key is what iconFrame looks up, so the two must change together.
  box_ = UI::Box::make(this, hstack({},
                                    spacer(),
                                    symbol(props_.icon, {.size = iconWidth}, QSizeF(iconWidth, iconWidth))
                                        .into(icon_)
                                        .key("icon"),
                                    spacer())
                                 .padding(UI::Edges::vertical, verticalPadding)
                                 .accessibility({.hidden = true}));
  tint(*icon_, DC::lightGray().opacity(iconOpacity));
  // The picture says nothing a reader of the page needs: the view itself is left out too.
  UI::Accessibility::set(*this, {.hidden = true});
  // The width follows the parent, while the height stays at the size hint.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProjectEmptyStateView::setProps(Props props, const UI::Transaction&) {
  props_ = std::move(props);
  icon_->setName(props_.icon);
  update();
}

QRectF ProjectEmptyStateView::iconFrame() const { return box_->item("icon")->frame(); }

}  // namespace Vorna
