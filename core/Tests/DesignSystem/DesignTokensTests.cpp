/*
 * Checks the design tokens: palette and asset colours, font sizes and their scaling, and the icon
 * lists. Two kinds of outside state feed these values, the current palette, taken from the
 * dependency values, and the font factor, a shared stored number. The tests that change either do
 * so within a limited scope, so the defaults expected elsewhere still hold.
 */
#include <gmock/gmock.h>

#include <set>
#include <string>

#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "core/Sources/DesignSystem/ZelCoreAsset.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using namespace ZelCore;

TEST(ColorManagerPalette, SelectableColoursFollowTheCurrentPalette) {
  const auto defaults = ColorManager::selectableColorHexes();
  ASSERT_EQ(defaults.size(), 20U);
  const ColorManager p;
  EXPECT_EQ(defaults[1], p.customAccent);  // classic blue shares the accent's value
  EXPECT_EQ(defaults[9], p.orange);        // vibrant orange shares orange's
  EXPECT_EQ(defaults[17], "003698");       // navy blue after the violets
  EXPECT_EQ(defaults[18], "BCBCBC");       // the palette's greys, not the assets
  EXPECT_EQ(defaults[19], "21272D");

  ColorManager replaced;
  replaced.skyBlue = "123456";
  replaced.customAccent = "000000";  // not selectable: changes nothing in the list
  // The replaced palette is current only while the second function runs, so everything that should
  // see it has to be read inside.
  Platform::withDependencies([&](Platform::DependencyValues& d) { d.set<ColorManagerProvider>(replaced); }, [&] {
    const auto list = ColorManager::selectableColorHexes();
    EXPECT_EQ(list[0], "123456");
    // The comparison starts at the second entry, because the first is the replaced sky blue.
    // Classic blue at index 1 therefore keeps its value even though the accent that shares it has
    // become black.
    EXPECT_TRUE(std::equal(list.begin() + 1, list.end(), defaults.begin() + 1));
    // The accent token, unlike the list, does follow the replaced palette.
    EXPECT_EQ(DesignColor::customAccent().light, (Color{0, 0, 0, 1}));
  });
}

TEST(DesignColorTokens, PaletteAndAssetColours) {
  // Channels are bytes divided by 255, written the same way here because the colours are compared
  // exactly, without a tolerance.
  const Color accent{0x3E / 255.0, 0x95 / 255.0, 0xFF / 255.0, 1};
  EXPECT_EQ(DesignColor::customAccent(), ThemedColor::same(accent));
  EXPECT_EQ(DesignColor::customAccentAlt(), DesignColor::customAccent());
  // Halving touches the opacity and leaves the colour channels as they are.
  EXPECT_EQ(DesignColor::customAccentHalf().dark.opacity, 0.5);
  EXPECT_EQ(DesignColor::customAccentHalf().dark.red, accent.red);
  EXPECT_EQ(DesignColor::borderHalf().light.opacity, 0.5);
  EXPECT_EQ(DesignColor::border(), DesignColor::borderAlt());
  // Asset colours differ between the appearances; the palette greys are not the assets.
  EXPECT_NE(DesignColor::background().light, DesignColor::background().dark);
  EXPECT_NE(DesignColor::lightGray().light, Color::fromHex("BCBCBC"));
  EXPECT_EQ(DesignColor::background().resolved(Appearance::dark), DesignColor::background().dark);
}

TEST(DesignColorTokens, CatalogueHoldsTheNineAssetsAndAMissingOneIsClear) {
  std::set<std::string> names;
  for (const auto& a : ZelCoreAsset::colors()) names.insert(std::string(a.name));
  EXPECT_EQ(names, (std::set<std::string>{"AccentColor", "Background", "Border", "DarkGray", "Gray", "LightGray",
                                          "Neutral", "SecondaryBackground", "SidebarBackground"}));
  // Asking for an unknown name by this route gives a fully transparent colour, where findColor and
  // assetColor return an empty value that the caller must test.
  EXPECT_EQ(ZelCoreColors("Nope").color().light.opacity, 0);
  EXPECT_FALSE(ZelCoreAsset::findColor("background"));  // names compare exactly
  EXPECT_EQ(ColorManager::assetColor("DarkGray")->hexString(), "48484A");
}

TEST(FontSizeManagerTable, SizesWeightsAndTracking) {
  struct Case {
    TextStyle style;
    double base;
    FontWeight weight;
  };
  const Case cases[] = {
      {TextStyle::largeTitle, 24, FontWeight::semibold}, {TextStyle::title, 22, FontWeight::semibold},
      {TextStyle::title2, 17, FontWeight::semibold},     {TextStyle::title3, 15, FontWeight::semibold},
      {TextStyle::headline, 13, FontWeight::medium},     {TextStyle::subheadline, 11, FontWeight::regular},
      {TextStyle::body, 13, FontWeight::regular},        {TextStyle::callout, 12, FontWeight::regular},
      {TextStyle::footnote, 10, FontWeight::regular},    {TextStyle::caption, 10, FontWeight::regular},
      {TextStyle::caption2, 10, FontWeight::regular},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontSizeManager::baseSize(c.style), c.base);
    EXPECT_EQ(FontSizeManager::defaultWeight(c.style), c.weight);
  }
  // The size is the base times the factor, 17 * 1.5 = 25.5, with no rounding to whole points.
  EXPECT_EQ(FontSizeManager::size(TextStyle::title2, 1.5), 25.5);
  EXPECT_EQ(FontSizeManager::tracking(TextStyle::largeTitle), -0.1);
  EXPECT_EQ(FontSizeManager::tracking(TextStyle::title), 0);
}

TEST(FontSizeManagerTable, ScaledSizeReadsTheSharedFactor) {
  // The temporary home is set up before the factor is first read, so the test starts from the
  // default and what it stores stays apart from other tests.
  const Platform::SharedTesting::TemporaryHome home;
  EXPECT_EQ(FontSizeManager::scaledSize(TextStyle::body), 13);
  // Setting the shared value is enough for the next call to see it: title2 goes from 17 to 34 with
  // no factor passed in.
  Platform::Shared<double>(fontFactor).set(2.0);
  EXPECT_EQ(FontSizeManager::scaledSize(TextStyle::title2), 34);
}

TEST(FontFactorVisibility, HidesOnlyStrictlyAboveTheMaximum) {
  EXPECT_FALSE(FontFactorVisibilityPolicy::shouldHide(1.6, FontFactorVisibilityPolicy::defaultMaximum));
  EXPECT_TRUE(FontFactorVisibilityPolicy::shouldHide(1.61, FontFactorVisibilityPolicy::defaultMaximum));
  // 1.9 is hidden under the default maximum, which lies below 1.61, but still shown under the
  // extended one.
  EXPECT_FALSE(FontFactorVisibilityPolicy::shouldHide(1.9, FontFactorVisibilityPolicy::extendedMaximum));
}

TEST(IconManagerLists, CustomIconsAreExactNames) {
  EXPECT_EQ(IconManager::projectIcons().front(), "heart.fill");
  EXPECT_EQ(IconManager::projectIcons().back(), "volleyball.fill");
  EXPECT_TRUE(IconManager::isCustomIcon("star.fill"));  // in both lists: drawn from our own image
  EXPECT_FALSE(IconManager::isCustomIcon("Star.fill"));
  // Being a project icon does not make a name custom; this one is first in the project list and
  // still is not.
  EXPECT_FALSE(IconManager::isCustomIcon("heart.fill"));
  const std::set<std::string_view> unique(IconManager::projectIcons().begin(), IconManager::projectIcons().end());
  // A set drops repeats, so 69 is the number of distinct names, whatever the length of the list.
  EXPECT_EQ(unique.size(), 69U);
}

}  // namespace
