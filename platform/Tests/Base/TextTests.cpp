/*
 * Checks Unicode text operations: trimming, case mapping, normalisation, splitting into
 * user-perceived characters, and comparing or searching without regard to case or accents. Most
 * locale-aware calls use the shared English locale, with Turkish, Swedish and German brought in
 * where their rules differ. Related functions are run over the same rows, so that sort keys,
 * collators, comparisons and searches can't drift apart. Many inputs are decomposed or invalid
 * UTF-8 on purpose.
 */
#include <gmock/gmock.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/LocalizedCaseInsensitiveCollator.hpp"
#include "platform/Base/Text.hpp"

namespace Platform::Text {
namespace {

const Locale english("en_US");

TEST(Text, TrimmingRemovesUnicodeWhiteSpaceAtTheEndsOnly) {
  struct Case {
    const char* input;
    const char* withNewlines;
    const char* spacesOnly;
  };
  // In the second row the spaces-only trim removes the tab and stops at the line feed, so the
  // spaces behind it stay. U+2028, U+2029 and U+0085 count as newlines, while U+3000 and U+00A0
  // count as spaces. A no-break space inside the text is kept.
  const Case cases[] = {
      {"  a b  ", "a b", "a b"},
      {"\t\n a\u00A0b \r\n", "a\u00A0b", "\n a\u00A0b \r\n"},
      {"\u3000\u2028x\u2029\u0085", "x", "\u2028x\u2029\u0085"},
      {"\u00A0\u202Fé\u2003", "é", "é"},
      {"   ", "", ""},
      {"", "", ""},
      {"\xFF x \xFF", "\xFF x \xFF", "\xFF x \xFF"},  // invalid bytes are kept, not trimmed through
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trimmingWhitespaceAndNewlines(c.input), c.withNewlines);
    // The view is the trimmed text's place inside the input.
    const std::string_view input(c.input);
    const std::string_view view = trimmingWhitespaceAndNewlinesView(input);
    EXPECT_EQ(view, c.withNewlines);
    // The view must point into the caller's bytes and not into a temporary copy, so it is valid
    // only as long as the input. An empty view may point anywhere.
    EXPECT_TRUE(view.empty() || (view.data() >= input.data() && view.data() + view.size() <= input.data() + input.size()));
    EXPECT_EQ(trimmingWhitespace(c.input), c.spacesOnly);
  }
}

TEST(Text, CaseMappingIsFullAndLocaleRulesAreOptIn) {
  // Full mapping can lengthen a text: the single ß becomes two letters.
  EXPECT_EQ(uppercased("straße"), "STRASSE");
  EXPECT_EQ(lowercased("ÀÉÎ ΣΑΣ"), "àéî σας");  // final sigma
  EXPECT_EQ(uppercased("istanbul"), "ISTANBUL");
  // Turkish pairs i with the dotted İ and ı with I, so these results appear only when that locale
  // is passed.
  EXPECT_EQ(uppercased("istanbul", Locale("tr_TR")), "İSTANBUL");
  EXPECT_EQ(lowercased("I", Locale("tr_TR")), "ı");
}

TEST(Text, NormalisationAndCanonicalEquivalence) {
  const std::string precomposed = "\u00E9";  // é
  const std::string decomposed = "e\u0301";  // e + combining acute
  EXPECT_EQ(normalizedNFC(decomposed), precomposed);
  EXPECT_EQ(normalizedNFD(precomposed), decomposed);
  // The two spellings take 2 and 3 bytes, so a plain byte comparison would call them different.
  EXPECT_TRUE(canonicallyEquivalent(precomposed, decomposed));
  EXPECT_FALSE(canonicallyEquivalent(precomposed, "e"));
  EXPECT_FALSE(canonicallyEquivalent("A", "a"));
}

TEST(Text, GraphemesAreUserPerceivedCharacters) {
  struct Case {
    const char* text;
    std::size_t count;
  };
  // The counts are of characters as a reader sees them, not of code points: the family has five
  // code points and counts as 1, the flags have four and count as 2.
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"e\u0301", 1},
      {"\U0001F44D\U0001F3FD", 1},                        // thumbs up with a skin tone
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // family, joined
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},    // two flags
      {"\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(graphemeCount(c.text), c.count);
    EXPECT_EQ(graphemes(c.text).size(), c.count);
  }
  EXPECT_THAT(graphemes("ae\u0301\U0001F44D\U0001F3FD"),
              testing::ElementsAre("a", "e\u0301", "\U0001F44D\U0001F3FD"));
  EXPECT_EQ(prefixGraphemes("ae\u0301\U0001F44D\U0001F3FDz", 3), "ae\u0301\U0001F44D\U0001F3FD");
  EXPECT_EQ(prefixGraphemes("ab", 5), "ab");
  EXPECT_EQ(prefixGraphemes("ab", 0), "");
  EXPECT_THAT(graphemeBoundaries(""), testing::ElementsAre(0));
  // Boundaries are byte offsets that include the start and the end: "a" ends at 1, the accented e
  // takes 3 bytes and ends at 4, the line break ends at 6, and the flag's two 4-byte code points
  // end at 14. Empty text has the single boundary 0.
  EXPECT_THAT(graphemeBoundaries("ae\u0301\r\n\U0001F1E9\U0001F1EA"), testing::ElementsAre(0, 1, 4, 6, 14));
}

TEST(Text, CaseInsensitiveComparisonKeepsAccentsTheOtherIgnoresThem) {
  struct Case {
    const char* a;
    const char* b;
    std::weak_ordering caseOnly;
    std::weak_ordering caseAndAccents;
  };
  const auto less = std::weak_ordering::less;
  const auto same = std::weak_ordering::equivalent;
  const auto greater = std::weak_ordering::greater;
  // Where only accents differ, the first ordering still ranks the plain text lower and the second
  // calls the two equal. "alpha" comes before "Beta" here, although byte order would put the
  // capital B first. English sorts Ä with A, so "zebra" is greater.
  const Case cases[] = {
      {"apple", "APPLE", same, same},       {"resume", "résumé", less, same},
      {"Résumé", "resume", greater, same},  {"alpha", "Beta", less, less},
      {"e\u0301", "\u00E9", same, same},  // canonically equivalent
      {"zebra", "Äpfel", greater, greater},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(localizedCaseInsensitiveCompare(c.a, c.b, english), c.caseOnly);
    EXPECT_EQ(localizedCaseAndDiacriticInsensitiveCompare(c.a, c.b, english), c.caseAndAccents);
  }
  // Collation order is the locale's: in Swedish "ä" sorts after "z".
  EXPECT_EQ(localizedCaseInsensitiveCompare("zebra", "Äpfel", Locale("sv_SE")), less);
  // The plain comparison does tell case apart, with the lower-case letter first.
  EXPECT_EQ(localizedCompare("a", "A", english), less);
}

// A key's byte order, and a collator's made once, are the comparison's, for every pair: case, accents precomposed or not,
// ignorable and control characters, punctuation and spaces, invalid UTF-8, long and empty texts,
// in locales whose orders differ.
TEST(Text, SortKeysAndKeptCollatorsOrderAsTheCaseInsensitiveComparison) {
  // Literals such as "a\x01" "b" are split because b is a hex digit and would otherwise be read as
  // part of the escape.
  const std::vector<std::string> texts{
      "", "a", "A", "ab", "aB", "b", "é", "e\u0301", "E\u0301", "e", "f", "ä", "Äpfel", "zebra", "z",
      "ss", "ß", "STRASSE", "Straße", "i", "I", "ı", "İ", "pay rent", "pay-rent", "payrent", "pay  rent",
      "a\u200Bb", "a\u00ADb", "a\tb", "a\x01" "b", "1", "10", "9", "\xC3", "a\xFF" "b", "a\xED\xA0\x80" "b",
      "會議", "会议", "λογαριασμός", "ВСТРЕЧА", "встреча", "\U0001F1E9\U0001F1EA", std::string(300, 'q'),
      std::string(300, 'q') + "\u0301"};
  for (const char* name : {"en_US", "sv_SE", "tr_TR", "de_DE@collation=phonebook"}) {
    const Locale locale(name);
    // One collator serves all pairs of a locale, so anything left over from an earlier comparison
    // would show up as a wrong order later.
    const LocalizedCaseInsensitiveCollator collator(locale);
    for (const auto& a : texts) {
      // Both loops cover the full list, so each pair is compared in both directions and each text
      // also with itself.
      for (const auto& b : texts) {
        SCOPED_TRACE(testing::Message() << name << ": " << a << " / " << b);
        const auto byKeys = localizedCaseInsensitiveSortKey(a, locale) <=> localizedCaseInsensitiveSortKey(b, locale);
        EXPECT_EQ(std::weak_ordering(byKeys), localizedCaseInsensitiveCompare(a, b, locale));
        EXPECT_EQ(collator(a, b), localizedCaseInsensitiveCompare(a, b, locale));
      }
    }
  }
}

TEST(Text, ContainsIgnoringCaseKeepsAccentsAndNeverSplitsACharacter) {
  struct Case {
    const char* haystack;
    const char* needle;
    bool caseOnly;
    bool caseAndAccents;
  };
  // Matching "cafe" against the decomposed word would end between the e and its accent, so the
  // case-only search refuses it. "Straße" is found by "STRASSE" although the lengths differ. An
  // empty needle is never found, unlike with std::string::find.
  const Case cases[] = {
      {"Buy MILK today", "milk", true, true},
      {"Café au lait", "CAFE", false, true},
      {"Café au lait", "CAFÉ", true, true},
      {"cafe\u0301", "cafe", false, true},  // the e carries an accent
      {"cafe\u0301", "caf\u00E9", true, true},
      {"Straße", "STRASSE", true, true},
      {"anything", "", false, false},
      {"", "a", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.haystack << " / " << c.needle);
    EXPECT_EQ(localizedCaseInsensitiveContains(c.haystack, c.needle, english), c.caseOnly);
    EXPECT_EQ(localizedStandardContains(c.haystack, c.needle, english), c.caseAndAccents);
    EXPECT_EQ(caseAndDiacriticInsensitiveContains(c.haystack, c.needle), c.caseAndAccents);
  }
  EXPECT_TRUE(localizedCaseInsensitiveContains("DİYARBAKIR", "diyarbakır", Locale("tr_TR")));
}

TEST(Text, EqualityIgnoringCaseAndAccentsWithoutALocale) {
  EXPECT_TRUE(caseAndDiacriticInsensitiveEquals("Crème Brûlée", "creme brulee"));
  // Equality covers the whole text, so a common beginning is not enough.
  EXPECT_FALSE(caseAndDiacriticInsensitiveEquals("creme", "cremes"));
  EXPECT_TRUE(caseInsensitiveEquals("Straße", "STRASSE"));
  EXPECT_FALSE(caseInsensitiveEquals("Crème", "creme"));
}

}  // namespace
}  // namespace Platform::Text
