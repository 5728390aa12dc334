/*
 * Spawns a coroutine on the main actor that sleeps on a clock and then calls a function if its
 * context object is still there.
 */
#include "platform/UI/Delay.hpp"

#include <QPointer>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Platform::UI {

namespace {
// Takes its parameters by value so that the coroutine frame owns them; references could dangle
// once `after` has returned.
Platform::Async<void> wait(Platform::ClockRef clock, Platform::Duration delay, QPointer<QObject> context,
                           std::function<void()> fn) {
  co_await clock->sleep(delay);
  if (context != nullptr && fn) fn();
}
}  // namespace

Platform::AnyTaskHandle after(Platform::Duration delay, QObject& context, std::function<void()> fn,
                              Platform::ClockRef clock) {
  if (!clock) clock = Platform::DependencyValues::current().get<Platform::ContinuousClockKey>();
  return Platform::spawn(Platform::MainActor::executor(),
                         wait(std::move(clock), delay, QPointer<QObject>(&context), std::move(fn)));
}

}  // namespace Platform::UI
