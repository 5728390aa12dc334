/*
 * Checks that the font factor key is of the app-storage kind, is named fontFactor and reads 1.0 by
 * default, inside a temporary home.
 */
#include "core/Sources/DesignSystem/FontFactor.hpp"

#include <gmock/gmock.h>

#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

TEST(FontFactorKey, AppStorageWithDefaultOne) {
  const Platform::SharedTesting::TemporaryHome home;
  EXPECT_EQ(ZelCore::fontFactor.kind, Platform::SharedKeyKind::appStorage);
  const Platform::Shared factor{ZelCore::fontFactor};
  EXPECT_EQ(factor.keyName(), "fontFactor");
  EXPECT_EQ(factor.value(), 1.0);
}

}  // namespace
