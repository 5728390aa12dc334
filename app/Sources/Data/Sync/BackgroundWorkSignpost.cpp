/*
 * Hands out timing intervals for background work, all from one lazily built logger.
 */
#include "app/Sources/Data/Sync/BackgroundWorkSignpost.hpp"

namespace Vorna {

const Platform::Logger& backgroundWorkLogger() {
  static const Platform::Logger logger{"BackgroundWorkPerf"};
  return logger;
}

std::optional<Platform::SignpostInterval> beginBackgroundWorkInterval(std::string name) {
  // Tested only here, so enabling debug later gives running work no interval.
  if (!Platform::Logger::isEnabled(Platform::LogLevel::debug)) return std::nullopt;
  return backgroundWorkLogger().beginInterval(std::move(name));
}

}  // namespace Vorna
