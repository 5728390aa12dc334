#pragma once

#include <string>
#include <string_view>

#include "platform/Log/LoggerFwd.hpp"

namespace ZelCore {

// The subsystem every logger writes under. A desktop build has no bundle identifier of its own,
// so this is always the fallback "com.kobrant".
inline constexpr std::string_view loggingSubsystem = Platform::Logger::subsystem;

// A logger for one component, named after it ("TaskDatabase", "Sync Manager").
inline Platform::Logger loggerWithCategory(std::string category) {
  return Platform::Logger::withCategory(std::move(category));
}

}  // namespace ZelCore
