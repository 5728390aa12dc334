#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Locale.hpp"

// Unicode-aware helpers over UTF-8 text, backed by ICU. Invalid UTF-8 is read as U+FFFD.
namespace Platform::Text {

// Without white space and line breaks at both ends (Unicode white space, U+0085 and the line and
// paragraph separators included).
std::string trimmingWhitespaceAndNewlines(std::string_view text);
// The same as a view into `text`, for comparisons that keep no copy.
std::string_view trimmingWhitespaceAndNewlinesView(std::string_view text);
// Without spaces and tabs at both ends (Unicode space separators and tab); line breaks stay.
std::string trimmingWhitespace(std::string_view text);

// Full case mapping ("ß" upper-cases to "SS"), locale-independent as the platform's plain
// lowercased()/uppercased() are.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Case mapping by the locale's rules (Turkish dotted and dotless i).
std::string lowercased(std::string_view text, const Locale& locale);
std::string uppercased(std::string_view text, const Locale& locale);

// Canonical normalisation forms.
std::string normalizedNFC(std::string_view text);
std::string normalizedNFD(std::string_view text);
// Equal under canonical equivalence ("é" precomposed equals "e" and a combining acute).
bool canonicallyEquivalent(std::string_view a, std::string_view b);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);
std::vector<std::string> graphemes(std::string_view text);
// The byte offsets at which user-perceived characters start, followed by the text's length; an
// empty text gives {0}.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);
// The first `count` user-perceived characters.
std::string prefixGraphemes(std::string_view text, std::size_t count);

// Comparison in a locale's collation order. Case-insensitive keeps accents significant ("e" before
// "é", "a" and "A" the same); case- and diacritic-insensitive treats "é", "E" and "e" as the same.
std::weak_ordering localizedCaseInsensitiveCompare(
    std::string_view a, std::string_view b, const Locale& locale = Locale::autoupdatingCurrent());
std::weak_ordering localizedCaseAndDiacriticInsensitiveCompare(
    std::string_view a, std::string_view b, const Locale& locale = Locale::autoupdatingCurrent());
// The locale's plain collation order (case and accents break ties).
std::weak_ordering localizedCompare(std::string_view a, std::string_view b,
                                    const Locale& locale = Locale::autoupdatingCurrent());
// A key whose byte order (as std::string compares) is the order of localizedCaseInsensitiveCompare
// in the locale: equal keys for texts that compare the same. Made once for a text compared many
// times.
std::string localizedCaseInsensitiveSortKey(std::string_view text,
                                            const Locale& locale = Locale::autoupdatingCurrent());

// Substring tests. An empty needle is never contained, as with the platform's. A match never
// splits a user-perceived character: "e" is not found in "é" when accents count.
bool localizedCaseInsensitiveContains(std::string_view haystack, std::string_view needle,
                                      const Locale& locale = Locale::autoupdatingCurrent());
// Case- and diacritic-insensitive, in the locale (the platform's "standard" contains).
bool localizedStandardContains(std::string_view haystack, std::string_view needle,
                               const Locale& locale = Locale::autoupdatingCurrent());

// Without a locale: equality and containment ignoring case and diacritical marks.
bool caseAndDiacriticInsensitiveEquals(std::string_view a, std::string_view b);
bool caseAndDiacriticInsensitiveContains(std::string_view haystack, std::string_view needle);
// Without a locale: equality ignoring case only (full case folding).
bool caseInsensitiveEquals(std::string_view a, std::string_view b);

}  // namespace Platform::Text
