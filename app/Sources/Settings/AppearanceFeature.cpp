/*
 * Fills the appearance page's state from the shared colour manager and text scale, and answers a
 * press on a title design by storing it through the font manager, with no effect to run.
 */
#include "app/Sources/Settings/AppearanceFeature.hpp"

#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Feature/Cases.hpp"

namespace Vorna {

std::string AppearanceFeature::initialAccentColor() {
  // Parsing the accent and writing it out again gives the state Color's own spelling of it.
  return ZelCore::Color::fromHex(ZelCore::currentColorManager().customAccent).hexString();
}

Platform::Shared<double> AppearanceFeature::makeFontFactor() { return Platform::Shared{ZelCore::fontFactor}; }

AppearanceFeature::Effect AppearanceFeature::reduce(State&, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [](const Platform::BindingAction<State>&) -> Effect { return {}; },
                        [](const FontDesignButtonTapped& tapped) -> Effect {
                          // The buttons follow the shared "fontDesign"; the state holds no copy.
                          FontManager::setFontDesign(tapped.design);
                          return {};
                        },
                    },
                    action);
}

}  // namespace Vorna
