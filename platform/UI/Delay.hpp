#pragma once

// A call after a delay on the injected clock, on the main actor, for as long as a context object
// lives (a tooltip that opens after the pointer rests, a hint that goes after a while).
//
//   tipTask_ = UI::after(std::chrono::seconds(1), *this, [this] { if (hovering_) showTooltip(); });
//
// The clock is the `continuousClock` dependency current at the call unless one is given; tests
// pass (or install) a TestClock, advance it and flush the harness.

#include <QObject>

#include <functional>

#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"

namespace Platform::UI {

// Runs `fn` once `delay` has passed, unless `context` was destroyed or the handle cancelled first.
// A cancelled wait runs nothing.
Platform::AnyTaskHandle after(Platform::Duration delay, QObject& context, std::function<void()> fn,
                              Platform::ClockRef clock = {});

}  // namespace Platform::UI
