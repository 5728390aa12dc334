#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ZelCore {

// A colour as records store and views draw it: sRGB components and opacity, each 0 to 1. Records
// keep colours as hex text; these are the two readers and three writers of that text. Views turn
// a Color into a toolkit colour only at drawing time.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double opacity = 1;

  bool operator==(const Color&) const = default;

  // The fallback of the platform reader: sRGB (0, 122, 255), "007AFF".
  static Color systemBlue();

  // The view layer's reader. Trims non-alphanumerics at both ends, scans a hex number (an "0x"
  // prefix allowed, stopping at the first non-hex character, 0 when nothing scans), and lays it
  // out by the trimmed text's length: 8 is ARGB, 6 RGB, 3 RGB of one digit each; any other length
  // gives the nearly transparent, nearly black (1, 1, 0, 1)/255.
  static Color fromHex(std::string_view text);

  // The platform reader. Trims white space, removes every "#", then reads 8 (ARGB) or 6 (RGB)
  // hex digits; anything else, or nothing to scan, gives systemBlue().
  static Color fromPlatformHex(std::string_view text);

  // "RRGGBB" without "#": each component × 255, truncated towards zero (0.5 is 7F). The view
  // colour's writer and the platform colour's writer give the same text.
  std::string hexString() const;
  std::string platformHexString() const { return hexString(); }
  // "#RRGGBB": the device-RGB text the grids' text shades go through.
  std::string deviceRGBHexString() const { return "#" + hexString(); }
  // The same of the colour at half intensity: each component × 0.5 first (pure red is "#7F0000").
  std::string halfIntensityDeviceRGBHexString() const;

  // The drawing colour's writer: "#RRGGBB" of the first three components as they are, whatever
  // their colour space; "Invalid color" for fewer than three (a grey is white and alpha).
  static std::string drawingHexString(std::span<const double> components);
};

}  // namespace ZelCore
