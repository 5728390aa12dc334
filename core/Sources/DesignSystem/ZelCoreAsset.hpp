#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace ZelCore {

// One colour asset of the core module: its name and its look in each appearance, as hex text.
struct ColorAsset {
  std::string_view name;
  std::string_view light;
  std::string_view dark;
};

// The core module's asset catalogue: nine colour assets and no images. The catalogue is compiled
// into the library, so there is no resource bundle to find at run time.
namespace ZelCoreAsset {
inline constexpr std::string_view accentColor = "AccentColor";
inline constexpr std::string_view background = "Background";
inline constexpr std::string_view border = "Border";
inline constexpr std::string_view darkGray = "DarkGray";
inline constexpr std::string_view gray = "Gray";
inline constexpr std::string_view lightGray = "LightGray";
inline constexpr std::string_view neutral = "Neutral";
inline constexpr std::string_view secondaryBackground = "SecondaryBackground";
inline constexpr std::string_view sidebarBackground = "SidebarBackground";

// Every colour asset, in catalogue order.
const std::vector<ColorAsset>& colors();
// The asset of that exact name, or nothing.
std::optional<ThemedColor> findColor(std::string_view name);
}  // namespace ZelCoreAsset

// A colour asset named in code. Reading one the catalogue lacks logs once per name and gives a
// fully transparent colour, so a typo shows as a missing colour instead of stopping the program.
class ZelCoreColors {
 public:
  explicit ZelCoreColors(std::string_view name) : name_(name) {}
  const std::string& name() const { return name_; }
  ThemedColor color() const;

 private:
  std::string name_;
};

}  // namespace ZelCore
