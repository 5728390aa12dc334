#pragma once

// A scroll view along one axis: indicators hidden unless asked for (the wheel and the trackpad
// still scroll; asked for, a thin OverlayScrollBar over the trailing edge), no frame, a transparent background, content sized to the viewport across the
// axis. scrollTo brings a rectangle or a descendant into view under a transaction (it glides with
// an animation); visibleRect tells what is on screen, in content coordinates.

#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "platform/UI/Animated.hpp"
#include "platform/UI/Geometry.hpp"
#include "platform/UI/OverlayScrollBarLook.hpp"

namespace Platform::UI {

struct ScrollOptions {
  Axis axis = Axis::vertical;
  bool showsIndicators = false;
  OverlayScrollBarLook indicator{};  // the bar's look when indicators show
};

class ScrollView final : public QScrollArea {
  Q_OBJECT
 public:
  using Options = ScrollOptions;
  explicit ScrollView(Options options = {}, QWidget* parent = nullptr);
  ~ScrollView() override;

  // The scrolled content (owned by the view).
  void setContent(std::unique_ptr<QWidget> content);
  QWidget* content() const { return widget(); }

  // What is on screen, in content coordinates.
  QRectF visibleRect() const;
  // Scrolls so that `target` (content coordinates) is in view: with no anchor as little as
  // needed, otherwise with its leading edge, centre or trailing edge at the same place of the view.
  void scrollTo(const QRectF& target, std::optional<Alignment> anchor = std::nullopt,
                const Transaction& tx = Transaction::current());
  void scrollTo(const QWidget& descendant, std::optional<Alignment> anchor = std::nullopt,
                const Transaction& tx = Transaction::current());
  // The scroll position along the axis.
  double offset() const;
  // Scrolls to `position` at once, clamped to the content (ends a glide).
  void setOffset(double position);
  // Glides to `position` (clamped) with the animation. `completion` runs exactly once, when the
  // glide ends: it arrived, the user or another scroll cut it, or it jumped (no animation, reduced
  // motion, or already there), then at once.
  void setOffset(double position, const Platform::Animation& animation, std::function<void()> completion);

  // Called with the visible rectangle whenever it changes.
  std::function<void(const QRectF&)> scrolled;

 private:
  void report();
  void finishGlide();
  QScrollBar* bar() const;
  Options options_;
  Animated<double> position_;
  std::function<void()> glideDone_;
  bool driving_ = false;
};

}  // namespace Platform::UI
