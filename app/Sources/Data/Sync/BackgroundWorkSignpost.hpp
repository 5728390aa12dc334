#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/Concurrency/Async.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

// The one logger on which background work is measured ("BackgroundWorkPerf"): the sync engine's
// refreshes and ticks, the app-open upkeep, the cloud listeners' batches and the planners' store
// synchronisation.
const Platform::Logger& backgroundWorkLogger();

// An interval on that logger, begun only while its entries would be written (the log admits
// debug); none otherwise. It ends when dropped.
std::optional<Platform::SignpostInterval> beginBackgroundWorkInterval(std::string name);

// Runs `operation` inside the named interval, which ends however the operation ends (its value is
// returned, its error rethrown).
template <class T>
Platform::Async<T> withIntervalSignpost(std::string name, Platform::Async<T> operation) {
  auto interval = beginBackgroundWorkInterval(std::move(name));
  if constexpr (std::is_void_v<T>) {
    co_await std::move(operation);
  } else {
    co_return co_await std::move(operation);
  }
}

}  // namespace Vorna
