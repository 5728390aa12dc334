/*
 * Resolves an animation name to a resource and plays it in a child LottieView that fills the
 * widget. load runs at construction and again when the name changes, and it sets player_ only if a
 * valid player could be made. A null player_ is what makes paintEvent draw the placeholder. The
 * still flag is kept here as well, so that it carries over to a player made later.
 */
#include "app/Sources/Components/RiveView.hpp"

#include <QPainter>

#include <algorithm>

#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Symbols.hpp"
#include "platform/VectorAnimation/LottieView.hpp"

namespace Vorna {

std::optional<VornaAnimations::Resource> RiveView::find(const std::string& fileName,
                                                         std::span<const VornaAnimations::Resource> resources) {
  const std::string suffix = "." + std::string(VornaAnimations::fileExtension);
  const std::string direct = fileName + suffix;
  for (const auto& r : resources) {
    if (r.path == direct) return r;
  }
  // For "wave", the path "a/b/wave.json" is cut to "wave.json" and then to "wave", which matches;
  // "a/bigwave.json" leaves "bigwave" and is passed over.
  for (const auto& r : resources) {
    if (!r.path.ends_with(suffix)) continue;
    std::string_view last = r.path;
    if (const auto slash = last.rfind('/'); slash != std::string_view::npos) last.remove_prefix(slash + 1);
    last.remove_suffix(suffix.size());
    if (last == fileName) return r;
  }
  return std::nullopt;
}

RiveView::RiveView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  load();
}

void RiveView::setProps(Props props, const Platform::UI::Transaction&) {
  if (props.fileName == props_.fileName) return;
  props_ = std::move(props);
  delete player_;
  // load leaves player_ untouched when it finds nothing, so without this reset it would still
  // point to the deleted player.
  player_ = nullptr;
  load();
  update();
}

void RiveView::load() {
  const auto resource = find(props_.fileName, VornaAnimations::all());
  if (!resource) return;
  auto player = std::make_unique<Platform::UI::LottieView>(std::string(resource->json), props_.fileName, this);
  // The unique_ptr destroys an invalid player here, so it does not linger as a child over the
  // placeholder.
  if (!player->isValid()) return;
  player_ = player.release();  // owned by the view
  player_->setGeometry(rect());
  player_->setStill(still_);
  // A child added to a parent that is already visible stays hidden until shown, which is the case
  // after a change of name.
  player_->show();
}

void RiveView::setStill(bool still) {
  still_ = still;
  if (player_) player_->setStill(still);
}

void RiveView::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  if (player_) player_->setGeometry(rect());
}

void RiveView::paintEvent(QPaintEvent*) {
  if (player_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = Theme::appearanceOf(this) == ZelCore::Appearance::dark;
  QColor fill(142, 142, 147);  // the platform grey, at 12 %
  fill.setAlphaF(0.12f);
  painter.fillPath(Platform::UI::Shapes::roundedRect(QRectF(rect()), Platform::UI::Shapes::CornerRadii::all(ZelCore::Radius::card)), fill);
  // The secondary foreground: the label colour at half strength.
  const QColor secondary = dark ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
  // The symbol takes 70 % of the shorter side, with that side capped at 24: a 200 by 100 view
  // gives 16.8, a 20 by 40 view gives 14.
  const double side = std::min({width(), height(), 24}) * 0.7;
  const QPointF c = QRectF(rect()).center();
  Platform::UI::Symbols::draw(painter, "sparkles", QRectF(c.x() - side / 2, c.y() - side / 2, side, side),
                              {.size = side, .color = secondary});
}

}  // namespace Vorna
