/*
 * Pins hex values of the default palette, checks that the current palette equals it when nothing
 * is overridden, and checks that looking up an asset colour gives a value for a known name and
 * none for an unknown one.
 */
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"

#include <gmock/gmock.h>

#include "platform/Dependencies/DependencyValues.hpp"

namespace {

TEST(ColorManagerPalette, DefaultsAndDependency) {
  const ZelCore::ColorManager palette;
  EXPECT_EQ(palette.customAccent, "3E95FF");
  EXPECT_EQ(palette.gray, "929597");
  EXPECT_EQ(palette.green, "54CE44");
  EXPECT_EQ(palette.yellow, "FF9D10");
  EXPECT_EQ(palette.red, "FE3131");
  EXPECT_EQ(ZelCore::currentColorManager(), palette);
  const auto darkGray = ZelCore::ColorManager::assetColor("DarkGray");
  ASSERT_TRUE(darkGray.has_value());
  EXPECT_EQ(darkGray->hexString().size(), 6U);
  EXPECT_FALSE(ZelCore::ColorManager::assetColor("Nope").has_value());
}

}  // namespace
