/*
 * Checks how keys are turned into translated, formatted and plural text, and what happens when a
 * table or a translation is bad. The table in use is state shared by the whole process:
 * StringCatalogue sets it, and the localized functions read it. The fixture therefore clears it
 * around each test. Tables come either from setTable or from JSON files written below a test
 * folder.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Base/PluralFormat.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Platform {
namespace {

class StringCatalogueTest : public testing::Test {
 protected:
  void SetUp() override {
    // VORNA_HOME must be set in the environment, because getenv gives null otherwise and a path
    // can't be built from null.
    folder_ = std::filesystem::path(std::getenv("VORNA_HOME")) / "strings";
    StringCatalogue::clear();
  }
  // Clearing afterwards as well keeps a German table from reaching later tests in the same
  // process.
  void TearDown() override { StringCatalogue::clear(); }

  // An existing file of the same name is replaced; the test of bad tables relies on this when it
  // writes bad.json once per row.
  std::filesystem::path write(const std::string& name, const std::string& contents) {
    const auto path = folder_ / name;
    writeFileAtomically(path, contents);
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(StringCatalogueTest, WithoutATableEveryKeyIsItsOwnText) {
  EXPECT_EQ(localized("Today"), "Today");
  EXPECT_EQ(localized("1st", "Ordinal: first"), "1st");
  EXPECT_EQ(localizedFormat("%lld days due", 3), "3 days due");
}

TEST_F(StringCatalogueTest, ALanguageTableTranslatesAndFormats) {
  write(
      "de.json",
      R"({"Today": "Heute", "%lld days due": "%lld Tage fällig", "%1$@ and %2$@": "%2$@ und %1$@"})");
  write("de_AT.json", R"({"Today": "Heut"})");
  // There is no de_DE.json, so the table for the language alone serves. For de_AT the regional
  // file exists, and its "Heut" wins over "Heute".
  EXPECT_TRUE(StringCatalogue::loadLanguage(folder_, Locale("de_DE")));
  EXPECT_EQ(localized("Today"), "Heute");
  EXPECT_EQ(localized("Tomorrow"), "Tomorrow");
  EXPECT_EQ(localizedFormat("%lld days due", 3), "3 Tage fällig");
  // Numbered specifiers let a translation change the word order while the caller passes its
  // arguments as before.
  EXPECT_EQ(localizedFormat("%1$@ and %2$@", "A", "B"), "B und A");
  EXPECT_TRUE(StringCatalogue::loadLanguage(folder_, Locale("de_AT")));
  EXPECT_EQ(localized("Today"), "Heut");
  // When no table fits the locale, the earlier one is dropped too, so the next lookup gives the
  // English key and not "Heut".
  EXPECT_FALSE(StringCatalogue::loadLanguage(folder_, Locale("fr_FR")));
  EXPECT_EQ(localized("Today"), "Today");
}

TEST_F(StringCatalogueTest, ATranslationThatDoesNotFitItsArgumentsFallsBackToEnglish) {
  // The first translation asks for a text where a whole number is passed; the second asks for two
  // arguments where one is passed. In both cases the key itself is used as the format.
  StringCatalogue::setTable({{"%lld days due", "%@ Tage fällig"}, {"%@ left", "noch %@ und %@"}});
  EXPECT_EQ(localizedFormat("%lld days due", 3), "3 days due");
  EXPECT_EQ(localizedFormat("%@ left", "2"), "2 left");
  // The English format itself must fit: a caller's mistake is reported, not papered over.
  EXPECT_THROW(localizedFormat("%lld days due", "three"), FormatError);
}

TEST_F(StringCatalogueTest, ABadTableIsRefusedAndTheTableInUseStays) {
  StringCatalogue::setTable({{"Today", "Heute"}});
  struct Case {
    const char* contents;
    JsonError::Kind kind;
    const char* key;
  };
  // A null entry counts as wrongType here, not as null. If the document's root is no object, the
  // key is the file name; if the text can't be parsed, the key is empty.
  const Case cases[] = {
      {R"({"Today": 3})", JsonError::Kind::wrongType, "Today"},
      {R"({"Today": null})", JsonError::Kind::wrongType, "Today"},
      {R"(["Today"])", JsonError::Kind::wrongType, "bad.json"},
      {R"({"Today": )", JsonError::Kind::malformed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    const auto path = write("bad.json", c.contents);
    try {
      StringCatalogue::loadFile(path);
      ADD_FAILURE() << "loaded";
    } catch (const JsonError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.key(), c.key);
    }
    // A load replaces the table completely or not at all, so the old translation must survive each
    // refusal.
    EXPECT_EQ(localized("Today"), "Heute");
  }
  EXPECT_THROW(StringCatalogue::loadFile(folder_ / "missing.json"), FileError);
}

TEST_F(StringCatalogueTest, APluralKeyWordsEachCountByTheLanguagesRules) {
  // "plain" has no placeholder, so the count has no effect on it. "broken" lacks its last closing
  // brace and is returned as it stands, without an exception.
  StringCatalogue::setTable({{"guests", "{count, plural, one {# guest} other {# guests}}"},
                             {"plain", "no message"},
                             {"broken", "{count, plural, one {# guest}"}});
  const Locale english("en_US");
  EXPECT_EQ(localizedPlural("guests", 1, english), "1 guest");
  EXPECT_EQ(localizedPlural("guests", 2, english), "2 guests");
  EXPECT_EQ(localizedPlural("guests", 0, english), "0 guests");
  EXPECT_EQ(localizedPlural("plain", 3, english), "no message");
  EXPECT_EQ(localizedPlural("broken", 3, english), "{count, plural, one {# guest}");
  StringCatalogue::setTable({{"guests", "{count, plural, one {# Gast} other {# Gäste}}"}});
  EXPECT_EQ(localizedPlural("guests", 1, Locale("de_DE")), "1 Gast");
  // The # is written in the locale's number format, so 1200 gets the German grouping point.
  EXPECT_EQ(localizedPlural("guests", 1200, Locale("de_DE")), "1.200 Gäste");
}

}  // namespace
}  // namespace Platform
