/*
 * Compares, searches, trims, case-maps and splits UTF-8 text through ICU. Ordering goes through
 * per-thread cached collators whose strength decides whether case and accents count. Searches and
 * equality tests instead turn both texts into folded, decomposed keys and compare those, accepting
 * a search hit only on character boundaries. Splitting into user-perceived characters runs through
 * forEachGrapheme, which shares one break iterator per thread with the searches.
 */
#include "platform/Base/Text.hpp"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/Base/IcuSupport.hpp"

namespace Platform::Icu {

// Returns this thread's collator for the locale and strength, or null when ICU cannot make one.
// The cache owns it: the pointer must not be deleted, passed to another thread or kept across
// later calls, since a new entry may clear the cache.
icu::Collator* collator(const Locale& locale, icu::Collator::ECollationStrength strength) {
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::Collator>> cache;
  std::string key = locale.identifier();
  key += static_cast<char>('0' + static_cast<int>(strength));
  auto it = cache.find(key);
  if (it == cache.end()) {
    if (cache.size() >= 32)
      cache.clear();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(
        icu::Collator::createInstance(icu::Locale(locale.identifier().c_str()), status));
    if (U_FAILURE(status)) {
      // The null is cached too, so a failing locale is not tried again on every comparison.
      made.reset();
    } else {
      // Primary strength compares base letters only, secondary adds accents, and tertiary adds
      // case.
      made->setStrength(strength);
      // Canonically equivalent texts (precomposed or not) must compare as the same.
      made->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    }
    it = cache.emplace(std::move(key), std::move(made)).first;
  }
  return it->second.get();
}

// A null collator falls back to byte order, which still gives sorting a consistent order.
std::weak_ordering compareWith(const icu::Collator* coll, std::string_view a, std::string_view b) {
  if (coll == nullptr)
    return a <=> b == 0 ? std::weak_ordering::equivalent
                        : (a < b ? std::weak_ordering::less : std::weak_ordering::greater);
  UErrorCode status = U_ZERO_ERROR;
  const auto result = coll->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                        icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  if (result == UCOL_LESS)
    return std::weak_ordering::less;
  if (result == UCOL_GREATER)
    return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

}  // namespace Platform::Icu

namespace Platform::Text {

namespace {

using Icu::fromUtf8;
using Icu::toUtf8;

int32_t length32(std::string_view text) {
  return static_cast<int32_t>(text.size());
}

// ICU's UTF-8 stepping macros cast in the C style.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
template <class IsTrimmed>
std::string_view trimming(std::string_view text, IsTrimmed isTrimmed) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = length32(text);
  int32_t begin = 0;
  while (begin < length) {
    // Decoding advances `next` alone; `begin` follows only once the character is known to be
    // trimmed, so the first kept character stays whole.
    int32_t next = begin;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    // U8_NEXT gives a negative value for malformed UTF-8. Trimming stops there and keeps those
    // bytes.
    if (c < 0 || !isTrimmed(c))
      break;
    begin = next;
  }
  int32_t end = length;
  // Stops at `begin`, so a text made up only of trimmed characters gives an empty view.
  while (end > begin) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, 0, previous, c);
    if (c < 0 || !isTrimmed(c))
      break;
    end = previous;
  }
  // The result points into the caller's text, which must outlive it.
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}
#pragma GCC diagnostic pop

// ICU owns this shared instance; callers must not delete it.
const icu::Normalizer2& nfc() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getNFCInstance(status);
}

const icu::Normalizer2& nfd() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getNFDInstance(status);
}

icu::UnicodeString normalized(const icu::Normalizer2& form, const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  auto out = form.normalize(text, status);
  // If normalizing fails, the text is used unchanged, so callers always have something to compare.
  return U_SUCCESS(status) ? out : text;
}

// Turkish and Azerbaijani treat dotted and dotless i as different letters, which changes how "I"
// folds.
bool isTurkic(const Locale& locale) {
  const auto language = locale.languageCode();
  return language == "tr" || language == "az";
}

// Case-folded and decomposed: the form in which texts that differ only in case are identical.
icu::UnicodeString caseKey(std::string_view text, bool turkic) {
  // Composed first: folding a decomposed capital dotted I would fold its base letter alone.
  auto folded = normalized(nfc(), fromUtf8(text));
  // With the Turkic option "I" folds to "ı" and "İ" to "i"; by default "I" folds to "i".
  folded.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
  // Decomposing splits accents from their letters, so "É" ends as "e" followed by U+0301.
  // caseAndDiacriticKey relies on this to drop the mark.
  return normalized(nfd(), folded);
}

// Also without combining marks: texts that differ only in case and accents are identical.
icu::UnicodeString caseAndDiacriticKey(std::string_view text, bool turkic) {
  const auto folded = caseKey(text, turkic);
  icu::UnicodeString out;
  for (int32_t i = 0; i < folded.length();) {
    const UChar32 c = folded.char32At(i);
    // Only separate non-spacing marks go. A letter such as "ø", which has no decomposition, stays
    // different from "o".
    if (u_charType(c) != U_NON_SPACING_MARK)
      out.append(c);
    // Characters outside the basic plane take two UTF-16 units, so the step is 1 or 2.
    i += U16_LENGTH(c);
  }
  return out;
}

// One iterator per thread, given new text by each user. Code running inside a forEachGrapheme
// callback must not start another search or split, as that would replace the text under the loop.
icu::BreakIterator& characterBreaks() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<icu::BreakIterator>(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  }();
  return *iterator;
}

// Whether `needle` occurs in `haystack` with both ends on user-perceived character boundaries.
bool containsWholeCharacters(const icu::UnicodeString& haystack, const icu::UnicodeString& needle) {
  // An empty needle is never found.
  if (needle.isEmpty())
    return false;
  auto& breaks = characterBreaks();
  breaks.setText(haystack);
  // A hit off a boundary does not end the search. Looking for "e" in "e", U+0301, "e", the hit at
  // 0 ends before the accent and is refused; the one at 2 counts.
  for (int32_t at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
    if (breaks.isBoundary(at) && breaks.isBoundary(at + needle.length()))
      return true;
  }
  return false;
}

std::weak_ordering collate(std::string_view a, std::string_view b, const Locale& locale,
                           icu::Collator::ECollationStrength strength) {
  return Icu::compareWith(Icu::collator(locale, strength), a, b);
}

}  // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  return std::string(trimmingWhitespaceAndNewlinesView(text));
}

std::string_view trimmingWhitespaceAndNewlinesView(std::string_view text) {
  // The Unicode White_Space property includes line breaks, unlike the test in trimmingWhitespace.
  return trimming(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

std::string trimmingWhitespace(std::string_view text) {
  // Only tabs and space separators go, so "\t a\n" becomes "a\n".
  return std::string(trimming(text, [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }));
}

// The root locale keeps the result independent of the user's language: "I" always becomes "i". The
// overload taking a locale gives "ı" for Turkish.
std::string lowercased(std::string_view text) {
  auto value = fromUtf8(text);
  value.toLower(icu::Locale::getRoot());
  return toUtf8(value);
}

std::string uppercased(std::string_view text) {
  auto value = fromUtf8(text);
  // The length may change: "ß" becomes "SS".
  value.toUpper(icu::Locale::getRoot());
  return toUtf8(value);
}

std::string lowercased(std::string_view text, const Locale& locale) {
  auto value = fromUtf8(text);
  value.toLower(icu::Locale(locale.identifier().c_str()));
  return toUtf8(value);
}

std::string uppercased(std::string_view text, const Locale& locale) {
  auto value = fromUtf8(text);
  value.toUpper(icu::Locale(locale.identifier().c_str()));
  return toUtf8(value);
}

std::string normalizedNFC(std::string_view text) {
  return toUtf8(normalized(nfc(), fromUtf8(text)));
}

std::string normalizedNFD(std::string_view text) {
  return toUtf8(normalized(nfd(), fromUtf8(text)));
}

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
  // Identical bytes need no normalizing, which spares the common case two conversions.
  return a == b || normalized(nfd(), fromUtf8(a)) == normalized(nfd(), fromUtf8(b));
}

namespace {

// Calls `each(begin, end)` with the byte range of every user-perceived character; stops when it
// returns false.
template <class Each>
void forEachGrapheme(std::string_view text, Each each) {
  if (text.empty())
    return;
  UErrorCode status = U_ZERO_ERROR;
  // Opening the UTF-8 directly makes the iterator report byte offsets, which callers can use on
  // `text` as they are. A decomposed "é" (65 CC 81) is the single range 0 to 3.
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status))
    return;
  auto& breaks = characterBreaks();
  breaks.setText(utext, status);
  // If ICU fails here or above, `each` is never called, and callers see a text without characters.
  if (U_SUCCESS(status)) {
    int32_t begin = breaks.first();
    for (int32_t end = breaks.next(); end != icu::BreakIterator::DONE;
         begin = end, end = breaks.next()) {
      if (!each(static_cast<std::size_t>(begin), static_cast<std::size_t>(end)))
        break;
    }
  }
  // The iterator must not keep pointing into text that is about to go away.
  breaks.setText(icu::UnicodeString());
  utext_close(utext);
}

}  // namespace

std::size_t graphemeCount(std::string_view text) {
  std::size_t count = 0;
  forEachGrapheme(text, [&](std::size_t, std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::vector<std::string> graphemes(std::string_view text) {
  std::vector<std::string> out;
  forEachGrapheme(text, [&](std::size_t begin, std::size_t end) {
    out.emplace_back(text.substr(begin, end - begin));
    return true;
  });
  return out;
}

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
  // Starts with 0, so the list has one entry more than there are characters: "ab" gives 0, 1, 2
  // and an empty text gives 0 alone.
  std::vector<std::size_t> out{0};
  forEachGrapheme(text, [&](std::size_t, std::size_t end) {
    out.push_back(end);
    return true;
  });
  return out;
}

std::string prefixGraphemes(std::string_view text, std::size_t count) {
  std::size_t taken = 0;
  std::size_t length = 0;
  forEachGrapheme(text, [&](std::size_t, std::size_t end) {
    // Tested before taking a character, so a count of 0 gives an empty text. A count beyond the
    // end gives the whole text.
    if (taken == count)
      return false;
    ++taken;
    length = end;
    return true;
  });
  return std::string(text.substr(0, length));
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b,
                                                   const Locale& locale) {
  return collate(a, b, locale, icu::Collator::SECONDARY);
}

// Makes a byte string whose plain comparison gives the order of localizedCaseInsensitiveCompare,
// so a sort can collate each text once instead of at every comparison.
std::string localizedCaseInsensitiveSortKey(std::string_view text, const Locale& locale) {
  auto* coll = Icu::collator(locale, icu::Collator::SECONDARY);
  // Without a collator the comparison is by bytes, so the text is its own key.
  if (coll == nullptr) return std::string(text);
  const auto value = fromUtf8(text);
  // A first guess at the size, meant to avoid a second call: 10 bytes of text get 36, and very
  // short texts get 32.
  std::string key(std::max<std::size_t>(2 * text.size() + 16, 32), '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(key.data());
  auto length = coll->getSortKey(value, bytes, static_cast<int32_t>(key.size()));
  // getSortKey returns the length it needs, final zero byte included, even when the buffer is too
  // small. The key is then incomplete and is made again at the exact size.
  if (static_cast<std::size_t>(length) > key.size()) {
    key.resize(static_cast<std::size_t>(length));
    bytes = reinterpret_cast<uint8_t*>(key.data());
    length = coll->getSortKey(value, bytes, length);
  }
  // The key ends in a zero byte, and holds no other: without it the order is the same.
  key.resize(length > 0 ? static_cast<std::size_t>(length) - 1 : 0);
  return key;
}

std::weak_ordering localizedCaseAndDiacriticInsensitiveCompare(std::string_view a,
                                                               std::string_view b,
                                                               const Locale& locale) {
  // Primary strength makes "É", "é" and "e" equivalent.
  return collate(a, b, locale, icu::Collator::PRIMARY);
}

std::weak_ordering localizedCompare(std::string_view a, std::string_view b, const Locale& locale) {
  return collate(a, b, locale, icu::Collator::TERTIARY);
}

bool localizedCaseInsensitiveContains(std::string_view haystack, std::string_view needle,
                                      const Locale& locale) {
  const bool turkic = isTurkic(locale);
  // Both keys must be folded with the same Turkic setting, or equal letters would not match.
  return containsWholeCharacters(caseKey(haystack, turkic), caseKey(needle, turkic));
}

bool localizedStandardContains(std::string_view haystack, std::string_view needle,
                               const Locale& locale) {
  const bool turkic = isTurkic(locale);
  // Accents are dropped on both sides, so "e" finds "É" and "É" finds "e".
  return containsWholeCharacters(caseAndDiacriticKey(haystack, turkic),
                                 caseAndDiacriticKey(needle, turkic));
}

bool caseAndDiacriticInsensitiveEquals(std::string_view a, std::string_view b) {
  // Takes no locale and folds by the default rules, so the answer does not depend on the user's
  // language.
  return caseAndDiacriticKey(a, false) == caseAndDiacriticKey(b, false);
}

bool caseAndDiacriticInsensitiveContains(std::string_view haystack, std::string_view needle) {
  return containsWholeCharacters(caseAndDiacriticKey(haystack, false),
                                 caseAndDiacriticKey(needle, false));
}

bool caseInsensitiveEquals(std::string_view a, std::string_view b) {
  // Accents still count: "É" equals "é" but not "e". Precomposed and decomposed spellings are
  // equal, because caseKey normalizes both.
  return caseKey(a, false) == caseKey(b, false);
}

}  // namespace Platform::Text
