/*
 * Runs fontconfig's FcInit on a thread started by the constructor; wait joins it once, and later
 * calls return immediately.
 */
#include "platform/UI/FontConfigurationLoad.hpp"

#include <fontconfig/fontconfig.h>

namespace Platform::UI {

FontConfigurationLoad::FontConfigurationLoad() : reading_([] { static_cast<void>(FcInit()); }) {}

FontConfigurationLoad::~FontConfigurationLoad() { wait(); }

void FontConfigurationLoad::wait() {
  if (reading_.joinable()) reading_.join();
}

}  // namespace Platform::UI
