/*
 * Paints pixmaps over a host widget while their presence values animate, then drops them. add
 * queues a ghost and starts its value, paintEvent draws each ghost at the current value, and the
 * settled callback removes it and runs done. The event filter keeps the layer sized to the host
 * and on top.
 */
#include "platform/UI/GhostLayer.hpp"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace Platform::UI {

GhostLayer& GhostLayer::of(QWidget& host) {
  for (QObject* child : host.children()) {
    if (auto* layer = qobject_cast<GhostLayer*>(child)) return *layer;
  }
  return *new GhostLayer(host);  // owned by the host
}

GhostLayer::GhostLayer(QWidget& host) : QWidget(&host) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(host.rect());
  host.installEventFilter(this);
  hide();
}

bool GhostLayer::add(QPixmap image, QRectF frame, Transition::End end, double from, double to, const Transaction& tx,
                     std::function<void()> done) {
  if (!tx.animates() || image.isNull()) {
    if (done) done();
    return false;
  }
  auto ghost = std::make_unique<Ghost>();
  ghost->image = std::move(image);
  ghost->frame = frame;
  ghost->end = end;
  ghost->done = std::move(done);
  ghost->presence = std::make_unique<Animated<double>>(this, from);
  Ghost* raw = ghost.get();
  ghost->presence->settled = [this, raw] {
    auto it = std::find_if(ghosts_.begin(), ghosts_.end(), [raw](const auto& g) { return g.get() == raw; });
    if (it == ghosts_.end()) return;
    // The ghost leaves the list before done runs, so done may add another ghost and sees an
    // up-to-date count.
    auto gone = std::move(*it);
    ghosts_.erase(it);
    if (ghosts_.empty()) hide();
    update();
    if (gone->done) gone->done();
    // `gone` owns the animated value running this callback; the animator runs a copy of it.
  };
  ghosts_.push_back(std::move(ghost));
  setGeometry(parentWidget()->rect());
  show();
  raise();
  // Started last, so a value that settles at once finds its ghost in the list and the layer
  // already shown.
  raw->presence->set(to, tx);
  return true;
}

bool GhostLayer::eventFilter(QObject* watched, QEvent* event) {
  // A child added later is stacked above its siblings, so the layer has to be raised again.
  if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    setGeometry(parentWidget()->rect());
    if (!ghosts_.empty()) raise();
  }
  return false;
}

void GhostLayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const auto& g : ghosts_) {
    Transition::paint(painter, g->image, g->frame, g->end, g->presence->value());
  }
}

}  // namespace Platform::UI
