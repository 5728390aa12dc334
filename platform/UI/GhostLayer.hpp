#pragma once

// Qt Widgets cannot fade, slide or scale a live control, so while a control comes or goes its
// container paints a snapshot of it here instead: a layer over the host that takes no input and
// paints each ghost at its frame for the transition's presence. The control stays hidden (no input
// reaches it) until its ghost settles.

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/UI/Animated.hpp"
#include "platform/UI/Transaction.hpp"
#include "platform/UI/Transition.hpp"

namespace Platform::UI {

class GhostLayer final : public QWidget {
  Q_OBJECT
 public:
  // The host's layer (made on first use, a raised child covering the host).
  static GhostLayer& of(QWidget& host);

  // Paints `image` at `frame` (host coordinates) while its presence runs from `from` to `to` under
  // `tx`; `done` runs when it settles. Without an animating transaction `done` runs at once and
  // nothing is painted. Returns whether a ghost was added.
  bool add(QPixmap image, QRectF frame, Transition::End end, double from, double to, const Transaction& tx,
           std::function<void()> done);
  int count() const { return static_cast<int>(ghosts_.size()); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit GhostLayer(QWidget& host);
  struct Ghost {
    QPixmap image;
    QRectF frame;
    Transition::End end;
    std::unique_ptr<Animated<double>> presence;
    std::function<void()> done;
  };
  std::vector<std::unique_ptr<Ghost>> ghosts_;
};

}  // namespace Platform::UI
