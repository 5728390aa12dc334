#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/Utils/Color.hpp"

namespace ZelCore {

// The design palette: 31 named colours as six upper-case hex digits without "#". Obtained through
// the dependency `colorManager` at the moment of use, so a test or preview can replace all of it.
// Some names share a value; they stay separate fields because a replaced palette may change one
// member of a pair without the other.
struct ColorManager {
  std::string customAccent = "3E95FF";
  std::string overlayBackground = "161618";
  std::string darkGray = "21272D";
  std::string gray = "929597";
  std::string green = "54CE44";
  std::string lightBlue = "A4D2FD";
  std::string lightGray = "BCBCBC";
  std::string orange = "FE7100";
  std::string pink = "E80FC0";
  std::string purple = "8740F8";
  std::string red = "FE3131";
  std::string yellow = "FF9D10";
  std::string skyBlue = "4FC7FF";
  std::string classicBlue = "3E95FF";
  std::string royalBlue = "0049C6";
  std::string navyBlue = "003698";
  std::string grassGreen = "7CE44F";
  std::string appleGreen = "54CE44";
  std::string leafGreen = "32B835";
  std::string softYellow = "FFC844";
  std::string sunnyOrange = "FF9D10";
  std::string carrotOrange = "F98200";
  std::string vibrantOrange = "FE7100";
  std::string coral = "FE3131";
  std::string strongRed = "EC0B0B";
  std::string watermelonPink = "F84589";
  std::string magentaPink = "E80FC0";
  std::string violet = "A640F8";
  std::string classicPurple = "921FE9";
  std::string deepViolet = "601ACA";
  std::string overlayBorder = "4E4E50";

  bool operator==(const ColorManager&) const = default;

  // The 20 colours a user can pick, from the current palette, in the picker's order: the
  // selectable blues, greens, yellows, oranges, reds, pinks and violets, then navy blue and the
  // two interface greys (the palette fields, not the asset colours of the same names).
  static std::vector<std::string> selectableColorHexes();

  // The light look of one of the core module's colour assets ("DarkGray"); nothing for an
  // unknown name. Records that store an asset colour as hex text store this one.
  static std::optional<Color> assetColor(std::string_view name);
};

}  // namespace ZelCore
