/*
 * Paints the dimmed layer, holds the bar's place between two spacers and reports a click through
 * onDismiss; it does not hide itself, which is left to its owner.
 */
#include "app/Sources/Navigation/SearchOverlay.hpp"

#include <QMouseEvent>
#include <QPainter>

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double dimOpacity = 0.5;
}  // namespace

SearchOverlay::SearchOverlay(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setAccessibleName(QStringLiteral("Close search"));
  UI::Box::make(this, vstack({.spacing = 0}, spacer(), bar_.item().padding(UI::Edges::bottom, ZelCore::SpacingManager::large), spacer())
                          .background([this](QPainter& p, const QRectF& r) {
                            QColor dim = color(DC::sidebarBackground());
                            // Scales the colour's own alpha instead of overwriting it: a colour
                            // with alpha 0.8 is painted at 0.4.
                            dim.setAlphaF(static_cast<float>(dim.alphaF() * dimOpacity));
                            p.fillRect(r, dim);
                          }));
}

void SearchOverlay::setProps(Props props, const UI::Transaction&) { props_ = std::move(props); }

void SearchOverlay::mouseReleaseEvent(QMouseEvent* event) {
  // The release has to end inside the layer, so dragging out before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && props_.onDismiss) {
    props_.onDismiss();
  }
  event->accept();
}

}  // namespace Vorna
