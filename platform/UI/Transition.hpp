#pragma once

// How a child looks at the far end of its insertion or removal: the state it fades, slides or
// scales from when it comes and to when it goes.

#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <optional>

#include "platform/Feature/Animation.hpp"
#include "platform/UI/Geometry.hpp"

namespace Platform::UI {

struct Transition {
  struct End {
    double opacity = 1;
    std::optional<Edge> moveFrom;
    double scale = 1;
    QPointF anchor{0.5, 0.5};
    bool operator==(const End&) const = default;
  };
  End insertion, removal;
  std::optional<Platform::Animation> own;  // wins over the transaction's animation

  static Transition identity() { return {}; }
  // The default for anything shown by a condition.
  static Transition opacity() {
    End e;
    e.opacity = 0;
    return {e, e, std::nullopt};
  }
  static Transition move(Edge edge) {
    End e;
    e.moveFrom = edge;
    return {e, e, std::nullopt};
  }
  static Transition scale(double from, QPointF anchor = {0.5, 0.5}) {
    End e;
    e.scale = from;
    e.anchor = anchor;
    return {e, e, std::nullopt};
  }
  static Transition asymmetric(const Transition& in, const Transition& out) {
    return {in.insertion, out.removal, out.own ? out.own : in.own};
  }
  Transition combined(const Transition& o) const;
  Transition animation(Platform::Animation a) const {
    Transition t = *this;
    t.own = a;
    return t;
  }
  bool isIdentity() const { return insertion == End{} && removal == End{}; }

  // Paints `image` for `frame` at `presence` (0: at the end state, 1: fully present).
  static void paint(QPainter& painter, const QPixmap& image, const QRectF& frame, const End& end, double presence);
  // Sets the painter's opacity and transform for content of `frame` at `presence` (the caller
  // saves and restores the painter).
  static void apply(QPainter& painter, const QRectF& frame, const End& end, double presence);
};

}  // namespace Platform::UI
