#include "platform/UI/ScrollView.hpp"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "platform/UI/OverlayScrollBar.hpp"

namespace Platform::UI {

ScrollView::ScrollView(Options options, QWidget* parent) : QScrollArea(parent), options_(options), position_(this, 0.0) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  const bool vertical = options_.axis == Axis::vertical;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (options_.showsIndicators) {
    OverlayScrollBar::attach(*this, vertical ? Qt::Vertical : Qt::Horizontal, options_.indicator);
  }
  position_.onFrame = [this](const double& v) {
    driving_ = true;
    bar()->setValue(static_cast<int>(std::lround(v)));
    driving_ = false;
  };
  position_.settled = [this] { finishGlide(); };
  for (QScrollBar* b : {verticalScrollBar(), horizontalScrollBar()}) {
    connect(b, &QScrollBar::valueChanged, this, [this, b](int value) {
      if (!driving_ && b == bar()) {
        position_.set(value, Transaction::none());  // the user scrolled: stop a glide
        finishGlide();
      }
      report();
    });
    connect(b, &QScrollBar::rangeChanged, this, [this] { report(); });
  }
}

ScrollView::~ScrollView() = default;

QScrollBar* ScrollView::bar() const {
  return options_.axis == Axis::vertical ? verticalScrollBar() : horizontalScrollBar();
}

void ScrollView::setContent(std::unique_ptr<QWidget> content) {
  QWidget* held = content.release();
  setWidget(held);  // owned by the scroll area
  // QScrollArea::setWidget switches the content's own fill on, which paints the platform's window
  // colour under the rows: the surface behind the scroll view shows through instead.
  held->setAutoFillBackground(false);
  // Across the axis the content is as wide (or tall) as the viewport, whatever its minimum: the
  // scroll area would otherwise widen it to its minimum under the hidden bar, and a row too long
  // for the view would push its end out of sight instead of eliding inside it.
  QSizePolicy policy = held->sizePolicy();
  if (options_.axis == Axis::vertical) {
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
  } else {
    policy.setVerticalPolicy(QSizePolicy::Ignored);
  }
  held->setSizePolicy(policy);
}

QRectF ScrollView::visibleRect() const {
  return QRectF(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), QSizeF(viewport()->size()));
}

double ScrollView::offset() const { return bar()->value(); }

void ScrollView::setOffset(double position) {
  const double to = std::clamp(position, static_cast<double>(bar()->minimum()), static_cast<double>(bar()->maximum()));
  position_.set(to, Transaction::none());
  driving_ = true;
  bar()->setValue(static_cast<int>(std::lround(to)));
  driving_ = false;
  finishGlide();
}

void ScrollView::setOffset(double position, const Platform::Animation& animation, std::function<void()> completion) {
  finishGlide();  // a glide still running is cut by this one
  const double to = std::clamp(position, static_cast<double>(bar()->minimum()), static_cast<double>(bar()->maximum()));
  const Transaction tx{animation};
  if (!tx.animates() || std::abs(to - bar()->value()) < 0.5) {
    setOffset(to);
    if (completion) completion();
    return;
  }
  if (!position_.isAnimating()) position_.set(bar()->value(), Transaction::none());
  glideDone_ = std::move(completion);
  position_.set(to, tx);
}

void ScrollView::finishGlide() {
  if (!glideDone_) return;
  auto done = std::move(glideDone_);
  glideDone_ = nullptr;
  done();
}

void ScrollView::scrollTo(const QRectF& target, std::optional<Alignment> anchor, const Transaction& tx) {
  const bool vertical = options_.axis == Axis::vertical;
  const double start = vertical ? target.top() : target.left();
  const double length = vertical ? target.height() : target.width();
  const double view = vertical ? viewport()->height() : viewport()->width();
  const double now = bar()->value();
  double to = now;
  if (!anchor) {
    if (start < now) {
      to = start;
    } else if (start + length > now + view) {
      to = std::min(start, start + length - view);
    }
  } else {
    switch (*anchor) {
      case Alignment::leading:
      case Alignment::fill: to = start; break;
      case Alignment::center: to = start + length / 2 - view / 2; break;
      case Alignment::trailing: to = start + length - view; break;
    }
  }
  to = std::clamp(to, static_cast<double>(bar()->minimum()), static_cast<double>(bar()->maximum()));
  finishGlide();
  if (!position_.isAnimating()) position_.set(now, Transaction::none());
  position_.set(to, tx);
}

void ScrollView::scrollTo(const QWidget& descendant, std::optional<Alignment> anchor, const Transaction& tx) {
  if (widget() == nullptr || !widget()->isAncestorOf(&descendant)) return;
  const QPoint origin = descendant.mapTo(widget(), QPoint(0, 0));
  scrollTo(QRectF(QPointF(origin), QSizeF(descendant.size())), anchor, tx);
}

void ScrollView::report() {
  if (scrolled) scrolled(visibleRect());
}

}  // namespace Platform::UI
