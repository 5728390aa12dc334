/*
 * Checks which text a localization key shows once the English strings sit in the shared string
 * catalogue. The fixture fills the catalogue before the test body and clears it afterwards, so the
 * strings do not carry over into other tests of the same process.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace {

using Vorna::LocalizedStringKey;

class EnglishStrings : public testing::Test {
 protected:
  void SetUp() override { Vorna::loadEnglishStrings(); }
  void TearDown() override { Platform::StringCatalogue::clear(); }
};

TEST_F(EnglishStrings, TheFirstScreensShowTextsAndNeverAKeyThatIsNoText) {
  struct Row {
    std::string name;
    LocalizedStringKey key;
    std::string shown;
  };
  // The counted key puts its argument 1 where %lld stands and gives "1 active". The consent row is
  // the one whose shown text differs from a plain key.
  const Row rows[] = {
      {"a key that is its own text", "Morning overview", "Morning overview"},
      {"a key over several lines", "Keep track of your\nprojects, tasks and\nevents, in one place",
       "Keep track of your\nprojects, tasks and\nevents, in one place"},
      {"a counted key", LocalizedStringKey("%lld active", {1}), "1 active"},
      {"the consent text, in Markdown with its two links",
       "By continuing, you agree with our Terms and Privacy Policy.",
       "By continuing, you agree with our\n[Terms](/terms) and [Privacy Policy](/privacy)."},
      {"a key the table lacks stays itself", "Not in the table", "Not in the table"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.key.localizedText(), row.shown);
  }
}

}  // namespace
