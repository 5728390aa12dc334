/*
 * Fetches the palette from the dependency values afresh on each call, keeping no cache.
 */
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"

#include "platform/Dependencies/DependencyValues.hpp"

namespace ZelCore {

ColorManager currentColorManager() {
  return Platform::DependencyValues::current().get<ColorManagerKey>();
}

}  // namespace ZelCore
