#include "platform/Base/Date.hpp"

#include <chrono>

namespace Platform {

Date Date::now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const double seconds = std::chrono::duration<double>(sinceEpoch).count();
  return fromTimeIntervalSince1970(seconds);
}

}  // namespace Platform
