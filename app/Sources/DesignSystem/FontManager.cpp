/*
 * Maps font designs to their stored names and back, and writes the design and the text scale to
 * shared settings. Setters change the value inside withLock; currentDesign reads it afresh on each
 * call.
 */
#include "app/Sources/DesignSystem/FontManager.hpp"

#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

std::string_view FontManager::designName(FontDesign design) {
  switch (design) {
    case FontDesign::standard: return "default";
    case FontDesign::serif: return "serif";
    case FontDesign::rounded: return "rounded";
    case FontDesign::monospaced: return "monospaced";
  }
  // Reached only by a value outside the four enumerators; it reads back as standard.
  return "default";
}

FontDesign FontManager::designFromName(std::string_view name) {
  if (name == "monospaced") return FontDesign::monospaced;
  if (name == "rounded") return FontDesign::rounded;
  if (name == "serif") return FontDesign::serif;
  return FontDesign::standard;
}

void FontManager::setFontDesign(FontDesign design) {
  Platform::Shared<std::string> shared(DesignKeys::fontDesign);
  shared.withLock([&](std::string& value) { value = std::string(designName(design)); });
}

// The value is stored as given; no range is applied here.
void FontManager::setFontFactor(double value) {
  Platform::Shared<double> shared(ZelCore::fontFactor);
  shared.withLock([&](double& factor) { factor = value; });
}

// Stored text that matches none of the names yields standard, so this always returns a usable
// design.
FontDesign FontManager::currentDesign() {
  return designFromName(Platform::Shared<std::string>(DesignKeys::fontDesign).value());
}

}  // namespace Vorna
