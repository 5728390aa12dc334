#pragma once

// The font of every text: the base size of its text style times the user's text scale, in the
// application-wide font design (the design a caller passes is kept but never decides: the shared
// "fontDesign" does).

#include <QFont>

#include <optional>

#include "app/Sources/DesignSystem/FontManager.hpp"
#include "core/Sources/DesignSystem/TextStyle.hpp"

namespace Vorna {

struct CustomFonts {
  double factor = 1;
  FontDesign fontDesign = FontDesign::rounded;
  bool italic = false;
  ZelCore::TextStyle size = ZelCore::TextStyle::body;
  std::optional<ZelCore::FontWeight> weight;

  bool operator==(const CustomFonts&) const = default;

  // The factor is the shared "fontFactor" read now.
  static CustomFonts make(ZelCore::TextStyle style, std::optional<ZelCore::FontWeight> weight = std::nullopt,
                          bool italic = false, FontDesign design = FontDesign::rounded);

  double pointSize() const;
  ZelCore::FontWeight resolvedWeight() const;
  // The Qt font, in the design the shared "fontDesign" holds now.
  QFont font() const;
};

// The font of a text in `style`, as views set it.
QFont customFont(ZelCore::TextStyle style, std::optional<ZelCore::FontWeight> weight = std::nullopt,
                 bool italic = false);
QFont::Weight qtWeight(ZelCore::FontWeight weight);

}  // namespace Vorna
