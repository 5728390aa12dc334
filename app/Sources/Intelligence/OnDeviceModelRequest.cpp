/*
 * Wraps calls to the language model client so that callers get a plain result: one function
 * fetches an answer with a time limit, the other asks which model would serve.
 */
#include "app/Sources/Intelligence/OnDeviceModelRequest.hpp"

#include <chrono>
#include <exception>

#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "platform/Concurrency/Timeout.hpp"  // before any Qt header
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

Platform::Async<OnDeviceModelAnswer> askOnDeviceModel(std::string instructions, std::string prompt,
                                                      double timeoutSeconds) {
  const auto model = Platform::Dependency<OnDeviceModelKey>{}();
  auto checking = model->availability();
  // This wait lies outside both the try block and the time limit, so an exception from it reaches
  // the caller instead of becoming a failure text.
  if (!(co_await std::move(checking)))
    co_return OnDeviceModelAnswer{};
  OnDeviceModelAnswer answer;
  try {
    const auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
    auto answering = Platform::withTimeout(
        clock, std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(timeoutSeconds)),
        model->respond(std::move(instructions), std::move(prompt)));
    answer.reply = co_await std::move(answering);
  } catch (const Platform::TimeoutError&) {
    answer.failure = "The language model took too long to answer.";
  } catch (const Platform::CancellationError&) {
    // Cancellation is passed on, so stopped work is not reported as a failed answer.
    throw;
  } catch (const std::exception& error) {
    answer.failure = error.what();
  }
  co_return answer;
}

Platform::Async<std::optional<std::string>> onDeviceModelInUse(std::shared_ptr<Platform::LanguageModel> model) {
  std::optional<std::string> found;
  if (model) {
    try {
      auto asking = model->availability();
      found = co_await std::move(asking);
    } catch (...) {
      // Whatever was thrown, cancellation included, reads as no model.
      found.reset();
    }
  }
  co_return found;
}

}  // namespace Vorna
