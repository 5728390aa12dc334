/*
 * Turns a text style into a QFont. The style is first stored together with the current font
 * factor; the point size then comes from both, and the weight from the caller or, failing that,
 * from the style. Nothing is cached, so a QFont already made keeps its look when the factor or
 * design changes and has to be made again.
 */
#include "app/Sources/DesignSystem/CustomFonts.hpp"

#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna {

using ZelCore::FontWeight;

QFont::Weight qtWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight: return QFont::ExtraLight;
    case FontWeight::thin: return QFont::Thin;
    case FontWeight::light: return QFont::Light;
    case FontWeight::regular: return QFont::Normal;
    case FontWeight::medium: return QFont::Medium;
    case FontWeight::semibold: return QFont::DemiBold;
    case FontWeight::bold: return QFont::Bold;
    case FontWeight::heavy: return QFont::ExtraBold;
    case FontWeight::black: return QFont::Black;
  }
  return QFont::Normal;
}

CustomFonts CustomFonts::make(ZelCore::TextStyle style, std::optional<FontWeight> weight, bool italic,
                              FontDesign design) {
  // The factor is read once here, so pointSize() on this value stays the same if the setting
  // changes later.
  return CustomFonts{Platform::Shared<double>(ZelCore::fontFactor).value(), design, italic, style, weight};
}

double CustomFonts::pointSize() const { return ZelCore::FontSizeManager::size(size, factor); }

FontWeight CustomFonts::resolvedWeight() const {
  // Only an absent weight falls back: an explicit regular stays regular even for a style whose
  // default is heavier.
  return weight.value_or(ZelCore::FontSizeManager::defaultWeight(size));
}

QFont CustomFonts::font() const {
  using Platform::UI::Fonts::Design;
  Design design = Design::standard;
  switch (FontManager::currentDesign()) {
    case FontDesign::standard: design = Design::standard; break;
    case FontDesign::serif: design = Design::serif; break;
    case FontDesign::rounded: design = Design::rounded; break;
    case FontDesign::monospaced: design = Design::monospaced; break;
  }
  return Platform::UI::Fonts::make(pointSize(), qtWeight(resolvedWeight()), design, italic,
                                   ZelCore::FontSizeManager::tracking(size));
}

QFont customFont(ZelCore::TextStyle style, std::optional<FontWeight> weight, bool italic) {
  return CustomFonts::make(style, weight, italic).font();
}

}  // namespace Vorna
