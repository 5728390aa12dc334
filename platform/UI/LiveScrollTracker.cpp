#include "platform/UI/LiveScrollTracker.hpp"

#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

#include <chrono>

#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Delay.hpp"

namespace Platform::UI {

namespace {
Platform::Duration seconds(double value) {
  return std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(value));
}
}  // namespace

LiveScrollTracker::LiveScrollTracker(QObject* parent, Platform::ClockRef clock)
    : QObject(parent), clock_(std::move(clock)) {
  if (!clock_) clock_ = Platform::DependencyValues::current().get<Platform::ContinuousClockKey>();
}

LiveScrollTracker::~LiveScrollTracker() {
  quiet_.cancel();
  if (watched_ != nullptr) watched_->removeEventFilter(this);
}

double LiveScrollTracker::nowSeconds() const {
  return std::chrono::duration<double>(clock_->now().time_since_epoch()).count();
}

void LiveScrollTracker::wheelStep(Qt::ScrollPhase phase, double steadySeconds) {
  const bool phased = phase != Qt::NoScrollPhase;
  if (phased) {
    // An unphased burst still waiting out its quiet time is over once a gesture begins.
    if (live_ && !phased_) finish();
    if (!live_) {
      // A ScrollEnd with nothing running (its gesture was cut short by the burst above, or the
      // platform sent it alone) starts nothing.
      if (phase == Qt::ScrollEnd) return;
      begin(true);
    }
    emit step(steadySeconds);
    if (phase == Qt::ScrollEnd && live_ && phased_) finish();
    return;
  }
  // A wheel notch in the middle of a gesture belongs to that gesture.
  if (live_ && phased_) {
    emit step(steadySeconds);
    return;
  }
  lastUnphased_ = nowSeconds();
  if (!live_) begin(false);
  emit step(steadySeconds);
  if (live_ && !phased_ && !quiet_) armQuietTimer(burstQuietSeconds);
}

void LiveScrollTracker::begin(bool phased) {
  live_ = true;
  phased_ = phased;
  emit started(phased);
}

void LiveScrollTracker::finish() {
  if (!live_) return;
  quiet_.cancel();
  quiet_ = {};
  const bool phased = phased_;
  live_ = false;
  phased_ = false;
  emit ended(phased);
}

void LiveScrollTracker::armQuietTimer(double delaySeconds) {
  const std::uint64_t generation = ++burstGeneration_;
  quiet_ = after(seconds(delaySeconds), *this,
                 [this, generation] {
                   if (generation != burstGeneration_ || !live_ || phased_) return;
                   quiet_ = {};
                   // One timer per burst: when events came since it was set, wait out the rest.
                   const double remaining = lastUnphased_ + burstQuietSeconds - nowSeconds();
                   if (remaining > 1e-9) {
                     armQuietTimer(remaining);
                   } else {
                     finish();
                   }
                 },
                 clock_);
}

void LiveScrollTracker::watch(QWidget& widget) {
  if (watched_ != nullptr) watched_->removeEventFilter(this);
  watched_ = &widget;
  widget.installEventFilter(this);
}

bool LiveScrollTracker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_ && event->type() == QEvent::Wheel) {
    wheelStep(static_cast<QWheelEvent*>(event)->phase(), nowSeconds());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Platform::UI
