/*
 * Turns a window's stream of resize events into one began() and one ended(). An event filter on
 * the top-level window records the time of each real size change, and a single delayed callback
 * checks whether the window has been quiet long enough, waiting again if not. A generation number
 * makes callbacks from an earlier wait harmless.
 */
#include "platform/UI/WindowLiveResizeTracker.hpp"

#include <QEvent>
#include <QResizeEvent>

#include <chrono>

#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Delay.hpp"

namespace Platform::UI {

WindowLiveResizeTracker::WindowLiveResizeTracker(QObject* parent, Platform::ClockRef clock)
    : QObject(parent), clock_(std::move(clock)) {
  if (!clock_) clock_ = Platform::DependencyValues::current().get<Platform::ContinuousClockKey>();
}

WindowLiveResizeTracker::~WindowLiveResizeTracker() { stop(); }

double WindowLiveResizeTracker::nowSeconds() const {
  return std::chrono::duration<double>(clock_->now().time_since_epoch()).count();
}

void WindowLiveResizeTracker::start(QWidget& inside) {
  QWidget* window = inside.window();
  if (window == nullptr || window == window_) return;
  // Moving to another window drops a resize still running on the old one, without ended().
  stop();
  window_ = window;
  window->installEventFilter(this);
}

void WindowLiveResizeTracker::stop() {
  if (window_ != nullptr) window_->removeEventFilter(this);
  window_ = nullptr;
  quiet_.cancel();
  quiet_ = {};
  // A callback that is already due then finds its number outdated and does nothing.
  ++generation_;
  resizing_ = false;
}

bool WindowLiveResizeTracker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    // The first layout of a window that was never shown is no resize by the user.
    if (resize->oldSize().isValid() && resize->oldSize() != resize->size()) {
      last_ = nowSeconds();
      if (!resizing_) {
        resizing_ = true;
        emit began();
      }
      // Later steps of the burst only move last_; the wait already pending takes them into account
      // when it wakes.
      if (!quiet_) arm(quietSeconds);
    }
  }
  return QObject::eventFilter(watched, event);
}

void WindowLiveResizeTracker::arm(double delaySeconds) {
  const std::uint64_t generation = ++generation_;
  quiet_ = after(std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(delaySeconds)), *this,
                 [this, generation] {
                   if (generation != generation_ || !resizing_) return;
                   quiet_ = {};
                   // With changes at 0 s and 0.15 s, the first wake at 0.2 s finds 0.15 s
                   // remaining, and the one at 0.35 s ends the resize. The tiny tolerance below
                   // keeps rounding from arming another wait.
                   const double remaining = last_ + quietSeconds - nowSeconds();
                   if (remaining > 1e-9) {
                     arm(remaining);
                     return;
                   }
                   resizing_ = false;
                   emit ended();
                 },
                 clock_);
}

}  // namespace Platform::UI
