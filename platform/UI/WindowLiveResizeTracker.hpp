#pragma once

// Tells when the user is resizing a window by dragging its edge: a burst of the top-level
// window's size changes, from the first to `quietSeconds` after the last. Views keep their scroll
// anchor while it lasts instead of recomputing it at every step.
//
//   resizeTracker.start(*this);  // when shown; stop() when hidden
//   connect(&resizeTracker, &WindowLiveResizeTracker::began, this, [this] { anchor = captureAnchor(); });
//
// On the main actor; the quiet time runs on the injected clock.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>

#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"

namespace Platform::UI {

class WindowLiveResizeTracker final : public QObject {
  Q_OBJECT
 public:
  static constexpr double quietSeconds = 0.2;

  explicit WindowLiveResizeTracker(QObject* parent = nullptr, Platform::ClockRef clock = {});
  ~WindowLiveResizeTracker() override;

  // Watches the window `inside` is in (nothing while it has none). Starting again while watching
  // changes nothing.
  void start(QWidget& inside);
  // Stops watching; a running resize ends without a signal.
  void stop();
  bool isWatching() const { return window_ != nullptr; }
  bool isResizing() const { return resizing_; }

 signals:
  void began();
  void ended();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void arm(double delaySeconds);
  double nowSeconds() const;

  Platform::ClockRef clock_;
  Platform::AnyTaskHandle quiet_;
  QPointer<QWidget> window_;
  std::uint64_t generation_ = 0;
  double last_ = 0;
  bool resizing_ = false;
};

}  // namespace Platform::UI
