#include "app/Sources/Settings/AppearanceFeature.hpp"

#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/Utils/Color.hpp"

namespace Vorna {

std::string AppearanceFeature::initialAccentColor() {
  return ZelCore::Color::fromHex(ZelCore::currentColorManager().customAccent).hexString();
}

Platform::Shared<double> AppearanceFeature::makeFontFactor() { return Platform::Shared{ZelCore::fontFactor}; }

}  // namespace Vorna
