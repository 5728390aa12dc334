#pragma once

#include <string>
#include <string_view>

namespace Vorna {

// The font design of every text. `standard` is the one stored as "default".
enum class FontDesign { standard, serif, rounded, monospaced };

// Writes the two text settings, each under its shared key's lock, and maps designs to their stored
// names and back.
struct FontManager {
  static std::string_view designName(FontDesign design);
  // Exact names only: "default", "monospaced", "rounded", "serif"; anything else is the default.
  static FontDesign designFromName(std::string_view name);
  static void setFontDesign(FontDesign design);
  static void setFontFactor(double value);
  // The design the shared "fontDesign" holds now.
  static FontDesign currentDesign();
};

}  // namespace Vorna
