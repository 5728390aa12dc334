/*
 * Pins two readers and three writers of hex colours, whose rules differ on purpose. The readers
 * disagree on three-digit text and on what they return for bad input, so one cannot replace the
 * other.
 */
#include "core/Sources/Utils/Color.hpp"

#include <gmock/gmock.h>

#include <array>

namespace {

using ZelCore::Color;

// Takes channels on the 0 to 255 scale, so expected values can be written as the hex digits they
// come from.
Color bytes(double r, double g, double b, double a = 255) {
  return Color{r / 255, g / 255, b / 255, a / 255};
}

TEST(HexColorReaders, ViewLayerReader) {
  struct Case {
    std::string text;
    Color expected;
  };
  const Color fallback = bytes(1, 1, 0, 1);
  // The length after trimming picks the layout: three digits are doubled, six are opaque, and
  // eight start with alpha, so 80 gives 128/255. Any other length gives the fallback.
  const std::vector<Case> cases = {
      {"#3E95FF", bytes(0x3E, 0x95, 0xFF)},
      {"3E95FF", bytes(0x3E, 0x95, 0xFF)},
      {"  3e95ff!", bytes(0x3E, 0x95, 0xFF)},
      {"#FFF", bytes(255, 255, 255)},
      {"#80FF0000", bytes(255, 0, 0, 128)},
      {"", fallback},
      {"#12345", fallback},
      {"GGGGGG", bytes(0, 0, 0)},       // six characters, nothing scans
      {"12 456", bytes(0, 0, 0x12)},    // scanning stops at the space
      {"0x1234", bytes(0, 0x12, 0x34)}, // prefix accepted; six characters decide the layout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Color::fromHex(c.text), c.expected);
  }
}

TEST(HexColorReaders, PlatformReader) {
  const Color blue = Color::systemBlue();
  EXPECT_EQ(blue.hexString(), "007AFF");
  struct Case {
    std::string text;
    Color expected;
  };
  // This reader drops a # even in the middle, rejects the three-digit form and answers bad input
  // with system blue.
  const std::vector<Case> cases = {
      {"  #3e95ff \n", bytes(0x3E, 0x95, 0xFF)},
      {"3E#95FF", bytes(0x3E, 0x95, 0xFF)},
      {"#80FF0000", bytes(255, 0, 0, 128)},
      {"#FFF", blue},
      {"ZZZZZZ", blue},
      {"", blue},
      {"3E95F", blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Color::fromPlatformHex(c.text), c.expected);
  }
}

TEST(HexColorWriters, TruncateAndMarkAsTheirFormSays) {
  const Color red{1, 0, 0, 1};
  EXPECT_EQ(red.hexString(), "FF0000");
  EXPECT_EQ(red.platformHexString(), "FF0000");
  const std::array<double, 4> redComponents{1, 0, 0, 1};
  EXPECT_EQ(Color::drawingHexString(redComponents), "#FF0000");
  const std::array<double, 2> grey{0.5, 1};
  EXPECT_EQ(Color::drawingHexString(grey), "Invalid color");
  // 0.5 × 255 is 127.5, cut to 127 or 7F. Below, 1.2 and -0.1 are clamped to FF and 00, and 0.999
  // gives 254.745, hence FE.
  EXPECT_EQ((Color{0.5, 0.5, 0.5, 1}).hexString(), "7F7F7F");
  EXPECT_EQ((Color{1.2, -0.1, 0.999, 1}).hexString(), "FF00FE");
  // Written text reads back to the same colour through both readers.
  const Color accent = Color::fromHex("3E95FF");
  EXPECT_EQ(Color::fromPlatformHex(accent.hexString()), accent);
  EXPECT_EQ(Color::fromHex(Color::drawingHexString(std::array<double, 3>{accent.red, accent.green, accent.blue})), accent);
}

}  // namespace
