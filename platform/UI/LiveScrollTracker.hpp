#pragma once

// Tells when the user is scrolling a grid by hand, so the grid can defer heavy work until the
// scroll is over and decide whether to snap afterwards.
//
// A phased gesture (a trackpad: ScrollBegin, updates, momentum, ScrollEnd) is one live scroll from
// its first event to its ScrollEnd. Unphased events (mouse wheels, trackpads under X11) make a burst
// from the first event to `burstQuietSeconds` after the last one. Programmatic moves feed nothing,
// so they start none.
//
//   connect(&scrollModel, &ScrollModel::wheelStep, &tracker, &LiveScrollTracker::wheelStep);
//   tracker.watch(*scrollView.viewport());   // or take the wheel events of a widget
//   connect(&tracker, &LiveScrollTracker::ended, this, [this](bool phased) { if (phased) snap(); });
//
// On the main actor; the burst's quiet time runs on the injected clock.

#include <QObject>
#include <QPointer>

#include <cstdint>

#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"

namespace Platform::UI {

class LiveScrollTracker final : public QObject {
  Q_OBJECT
 public:
  // How long after its last event an unphased burst ends.
  static constexpr double burstQuietSeconds = 0.15;

  // `clock` times the bursts and the steps of watched widgets; without one, the `continuousClock`
  // dependency current at construction.
  explicit LiveScrollTracker(QObject* parent = nullptr, Platform::ClockRef clock = {});
  ~LiveScrollTracker() override;

  // Feeds one wheel step with its phase and the clock's time in seconds (ScrollModel::wheelStep's
  // shape). A step of another kind than the running scroll ends that one first.
  void wheelStep(Qt::ScrollPhase phase, double steadySeconds);
  // Feeds the wheel events `widget` receives (they still reach it). One widget at a time.
  void watch(QWidget& widget);

  bool isLive() const { return live_; }
  // Whether the running live scroll is a phased gesture (false when none runs).
  bool isPhased() const { return live_ && phased_; }

 signals:
  void started(bool phased);
  // After `started`, for each step of the live scroll (the first included).
  void step(double steadySeconds);
  void ended(bool phased);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void begin(bool phased);
  void finish();
  void armQuietTimer(double delaySeconds);
  double nowSeconds() const;

  Platform::ClockRef clock_;
  Platform::AnyTaskHandle quiet_;
  QPointer<QWidget> watched_;
  std::uint64_t burstGeneration_ = 0;
  double lastUnphased_ = 0;
  bool live_ = false;
  bool phased_ = false;
};

}  // namespace Platform::UI
