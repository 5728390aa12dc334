#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace Vorna::TaskUtils {

namespace {

// How long a text may be for find to look for the needle's first byte and compare the rest there.
constexpr std::size_t shortText = 1024;

int32_t size32(std::size_t size) { return static_cast<int32_t>(std::min<std::size_t>(size, INT32_MAX)); }

bool isAscii(std::string_view text) {
  unsigned char seen = 0;
  for (const char c : text) seen |= static_cast<unsigned char>(c);
  return (seen & 0x80U) == 0;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Runs an ICU call that writes into `out` with the usual preflighting: a first try with the
// given capacity, a second with the length ICU asked for. False when ICU fails.
template <class Write>
bool writeInto(std::u16string& out, std::size_t capacity, Write write) {
  out.resize(std::max<std::size_t>(capacity, 16));
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = write(out.data(), size32(out.size()), status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    length = write(out.data(), size32(out.size()), status);
  }
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(length));
  return true;
}

// Puts `text` into the normalisation form, through `spare`; unchanged when already in it or when
// ICU fails (as the platform's text helpers do).
void normalize(const UNormalizer2* form, std::u16string& text, std::u16string& spare) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = size32(text.size());
  if (form == nullptr || unorm2_spanQuickCheckYes(form, text.data(), length, &status) == length || U_FAILURE(status)) {
    return;
  }
  const bool written = writeInto(spare, text.size() * 2, [&](char16_t* out, int32_t capacity, UErrorCode& error) {
    return unorm2_normalize(form, text.data(), length, out, capacity, &error);
  });
  if (written) text.swap(spare);
}

const UNormalizer2* composed() {
  UErrorCode status = U_ZERO_ERROR;
  const auto* form = unorm2_getNFCInstance(&status);
  return U_SUCCESS(status) ? form : nullptr;
}

const UNormalizer2* decomposed() {
  UErrorCode status = U_ZERO_ERROR;
  const auto* form = unorm2_getNFDInstance(&status);
  return U_SUCCESS(status) ? form : nullptr;
}

// One thread's buffers: the folded haystack and the spare buffer the steps write through.
struct Scratch {
  std::u16string text;
  std::u16string spare;
};

Scratch& scratch() {
  thread_local Scratch buffers;
  return buffers;
}

// The text composed, case-folded and decomposed (the comparison form of the platform's
// case-insensitive text tests), in `out`. Composed first: folding a decomposed capital dotted I
// would fold its base letter alone. Ill-formed UTF-8 is read as U+FFFD.
void foldWithIcu(std::string_view text, bool turkic, std::u16string& out, std::u16string& spare) {
  const bool converted = writeInto(out, text.size(), [&](char16_t* buffer, int32_t capacity, UErrorCode& error) {
    int32_t length = 0;
    u_strFromUTF8WithSub(buffer, capacity, &length, text.data(), size32(text.size()), 0xFFFD, nullptr, &error);
    return length;
  });
  if (!converted) out.clear();
  normalize(composed(), out, spare);
  const auto options = turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
  const bool folded = writeInto(spare, out.size() + 8, [&](char16_t* buffer, int32_t capacity, UErrorCode& error) {
    return u_strFoldCase(buffer, capacity, out.data(), size32(out.size()), options, &error);
  });
  if (folded) out.swap(spare);
  normalize(decomposed(), out, spare);
}

icu::BreakIterator* characterBreaks() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return iterator.get();
}

// Whether `needle` occurs in `haystack` with both ends on user-perceived character boundaries.
bool containsWholeCharacters(std::u16string_view haystack, const std::u16string& needle) {
  if (needle.empty()) return false;
  const std::u16string_view text(haystack);
  auto at = text.find(needle);
  if (at == std::u16string_view::npos) return false;
  auto* breaks = characterBreaks();
  if (breaks == nullptr) return false;
  const icu::UnicodeString alias(false, haystack.data(), size32(haystack.size()));
  breaks->setText(alias);
  bool found = false;
  for (; at != std::u16string_view::npos && !found; at = text.find(needle, at + 1)) {
    found = breaks->isBoundary(size32(at)) && breaks->isBoundary(size32(at + needle.size()));
  }
  // The iterator must not keep pointing into a buffer that is about to change.
  breaks->setText(icu::UnicodeString());
  return found;
}


// The folded form of each character below U+0530 (Latin, IPA, Greek, Cyrillic) that folds on its
// own: text made only of such characters folds character by character, so the whole ICU pass is
// not needed. A character qualifies when nothing before it can combine with it (it starts a
// normalisation segment and is already composed), its folded form starts a decomposition segment,
// and the folded and decomposed units are base characters, controls or combining marks of the
// block U+0300 to U+036F, the marks only after the first unit. In such a folded text a character
// boundary lies before every unit except a combining mark and the LF of a CR LF pair.
class FoldTable {
 public:
  static constexpr char32_t size = 0x0530;
  static constexpr std::size_t maxUnits = 4;

  struct Entry {
    std::array<char16_t, maxUnits> units{};
    std::uint8_t length = 0;  // 0: the character does not fold on its own
  };

  explicit FoldTable(bool turkic) {
    std::u16string folded;
    std::u16string spare;
    for (char32_t c = 0; c < size; ++c) {
      std::string utf8;
      if (c < 0x80) {
        utf8.push_back(static_cast<char>(c));
      } else {
        utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
      foldWithIcu(utf8, turkic, folded, spare);
      if (qualifies(c, turkic, folded)) {
        auto& entry = entries_[c];
        std::copy(folded.begin(), folded.end(), entry.units.begin());
        entry.length = static_cast<std::uint8_t>(folded.size());
      }
    }
  }

  // The folded text, or false when some character does not fold on its own (or the text is not
  // well-formed UTF-8 of characters below the table's end).
  bool foldText(std::string_view text, std::u16string& out) const {
    out.clear();
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t count = text.size();
    for (std::size_t i = 0; i < count;) {
      char32_t c = bytes[i];
      if (c < 0x80) {
        i += 1;
      } else if (c >= 0xC2 && c <= 0xDF && i + 1 < count && (bytes[i + 1] & 0xC0U) == 0x80U) {
        c = ((c & 0x1FU) << 6) | (bytes[i + 1] & 0x3FU);
        i += 2;
      } else {
        return false;
      }
      if (c >= size) return false;
      const auto& entry = entries_[c];
      if (entry.length == 1) {
        out.push_back(entry.units[0]);
      } else if (entry.length == 0) {
        return false;
      } else {
        out.append(entry.units.data(), entry.length);
      }
    }
    return true;
  }

  static bool isCombiningMark(char16_t unit) { return unit >= 0x0300 && unit <= 0x036F; }

 private:
  static bool qualifies(char32_t c, bool turkic, const std::u16string& folded) {
    const auto* nfc = composed();
    const auto* nfd = decomposed();
    if (nfc == nullptr || nfd == nullptr || folded.empty() || folded.size() > maxUnits) return false;
    UErrorCode status = U_ZERO_ERROR;
    const char16_t unit = static_cast<char16_t>(c);
    if (!unorm2_hasBoundaryBefore(nfc, static_cast<UChar32>(c)) ||
        unorm2_quickCheck(nfc, &unit, 1, &status) != UNORM_YES || U_FAILURE(status)) {
      return false;
    }
    // The folded character before decomposing must start a decomposition segment.
    std::array<char16_t, 8> caseFolded{};
    status = U_ZERO_ERROR;
    const auto options = turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    const int32_t foldedLength = u_strFoldCase(caseFolded.data(), static_cast<int32_t>(caseFolded.size()), &unit, 1,
                                               options, &status);
    if (U_FAILURE(status) || foldedLength < 1 || U16_IS_SURROGATE(caseFolded[0]) ||
        !unorm2_hasBoundaryBefore(nfd, caseFolded[0])) {
      return false;
    }
    for (std::size_t i = 0; i < folded.size(); ++i) {
      const char16_t u = folded[i];
      if (U16_IS_SURROGATE(u)) return false;
      const auto kind = u_getIntPropertyValue(u, UCHAR_GRAPHEME_CLUSTER_BREAK);
      if (kind == U_GCB_EXTEND) {
        if (i == 0 || !isCombiningMark(u)) return false;
      } else if (kind != U_GCB_OTHER && kind != U_GCB_CONTROL && kind != U_GCB_CR && kind != U_GCB_LF) {
        return false;
      } else if (isCombiningMark(u)) {
        return false;
      }
    }
    return true;
  }

  std::array<Entry, size> entries_{};
};

const FoldTable& foldTable(bool turkic) {
  static const FoldTable plain(false);
  static const FoldTable turkish(true);
  return turkic ? turkish : plain;
}

// Whether `needle` occurs in a text folded through the table, on character boundaries.
bool containsInTableFolded(std::u16string_view haystack, const std::u16string& needle) {
  const std::u16string_view text(haystack);
  const auto isBoundary = [&](std::size_t at) {
    if (at == 0 || at >= text.size()) return true;
    return !FoldTable::isCombiningMark(text[at]) && !(text[at - 1] == u'\r' && text[at] == u'\n');
  };
  for (auto at = text.find(needle); at != std::u16string_view::npos; at = text.find(needle, at + 1)) {
    if (isBoundary(at) && isBoundary(at + needle.size())) return true;
  }
  return false;
}

}  // namespace

bool TaskQueryMatcher::isTurkic(const Platform::Locale& locale) {
  const auto language = locale.languageCode();
  return language == "tr" || language == "az";
}

TaskQueryMatcher::TaskQueryMatcher(std::string needle, const Platform::Locale& locale) : needle_(std::move(needle)) {
  turkic_ = isTurkic(locale);
  std::u16string spare;
  foldWithIcu(needle_, turkic_, foldedNeedle_, spare);

  const bool asciiNeedle =
      std::all_of(foldedNeedle_.begin(), foldedNeedle_.end(), [](char16_t unit) { return unit < 0x80; });
  // A CR LF pair is one character: a needle starting with LF or ending with CR could only match by
  // splitting one, which comparing bytes would not see.
  const bool splitsLineBreak =
      !foldedNeedle_.empty() && (foldedNeedle_.front() == u'\n' || foldedNeedle_.back() == u'\r');
  asciiFoldedNeedle_ = asciiNeedle;
  {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(nullptr, 0, &length, foldedNeedle_.data(), size32(foldedNeedle_.size()), 0xFFFD, nullptr, &status);
    foldedUtf8_.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(foldedUtf8_.data(), length, &length, foldedNeedle_.data(), size32(foldedNeedle_.size()), 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status)) foldedUtf8_.clear();
  }
  if (asciiNeedle) {
    for (const char16_t unit : foldedNeedle_) foldedAsciiBytes_.push_back(static_cast<char>(unit));
  }
  asciiPathOpen_ = !foldedNeedle_.empty() && asciiNeedle && !splitsLineBreak && !turkic_;
  if (asciiPathOpen_) {
    for (const char16_t unit : foldedNeedle_) asciiNeedle_.push_back(static_cast<char>(unit));
  }
}

bool TaskQueryMatcher::isFoundIn(std::string_view haystack) const {
  if (needle_.empty() || foldedNeedle_.empty()) return false;
  if (asciiPathOpen_) {
    // ASCII folds by lowering its letters and is its own composed and decomposed form, and between
    // two ASCII characters lies a character boundary except inside CR LF. So a match in an ASCII
    // stretch that is followed by an ASCII character (or the end) is a match of the whole text,
    // and an all-ASCII text without one has none. Anything else goes the long way.
    const std::size_t size = haystack.size();
    const std::size_t length = asciiNeedle_.size();
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(haystack[at]); };
    const auto matchesAt = [&](std::size_t at) {
      for (std::size_t k = 0; k < length; ++k) {
        if (lowerAscii(haystack[at + k]) != asciiNeedle_[k]) return false;
      }
      return true;
    };
    std::size_t at = 0;
    for (; at + length <= size && byteAt(at) < 0x80; ++at) {
      if (!matchesAt(at)) continue;
      if (at + length == size || byteAt(at + length) < 0x80) return true;
      break;
    }
    if (at + length > size && isAscii(haystack.substr(std::min(at, size)))) return false;
  }
  // ASCII folds to ASCII (outside Turkish and Azerbaijani), so it never holds a needle whose folded
  // form has other characters.
  if (!asciiPathOpen_ && !turkic_ && !asciiFoldedNeedle_ && isAscii(haystack)) return false;
  auto& buffers = scratch();
  if (foldTable(turkic_).foldText(haystack, buffers.text)) return containsInTableFolded(buffers.text, foldedNeedle_);
  foldWithIcu(haystack, turkic_, buffers.text, buffers.spare);
  return containsWholeCharacters(buffers.text, foldedNeedle_);
}

void TaskQueryMatcher::fold(std::string_view text, bool turkic, std::string& folded, std::vector<std::uint32_t>& joins) {
  auto& buffers = scratch();
  const bool plain = foldTable(turkic).foldText(text, buffers.text);
  if (!plain) foldWithIcu(text, turkic, buffers.text, buffers.spare);
  const std::u16string& units = buffers.text;
  // The UTF-8 form, with the byte offset of each unit that begins a code point.
  folded.clear();
  folded.reserve(units.size() * 2);
  std::vector<std::uint32_t> offsets(units.size() + 1, 0);
  for (std::size_t i = 0; i < units.size();) {
    offsets[i] = static_cast<std::uint32_t>(folded.size());
    UChar32 c = 0;
    U16_NEXT(units.data(), i, units.size(), c);
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(bytes, length, U8_MAX_LENGTH, c, error);
    if (error) U8_APPEND_UNSAFE(bytes, length, 0xFFFD);
    folded.append(bytes, static_cast<std::size_t>(length));
  }
  offsets[units.size()] = static_cast<std::uint32_t>(folded.size());
  const auto beginsCodePoint = [&](std::size_t at) { return at < units.size() && !U16_IS_TRAIL(units[at]); };
  if (plain) {
    // Each character folded on its own: a boundary before every unit but a combining mark and the
    // LF of a CR LF pair.
    for (std::size_t at = 1; at < units.size(); ++at) {
      if (FoldTable::isCombiningMark(units[at]) || (units[at - 1] == u'\r' && units[at] == u'\n')) {
        joins.push_back(offsets[at]);
      }
    }
    return;
  }
  auto* breaks = characterBreaks();
  if (breaks == nullptr || units.empty()) return;
  const icu::UnicodeString alias(false, units.data(), size32(units.size()));
  breaks->setText(alias);
  // Every code point strictly between two neighbouring boundaries is joined to the one before.
  for (int32_t from = breaks->first(), to = breaks->next(); to != icu::BreakIterator::DONE; from = to, to = breaks->next()) {
    for (auto at = static_cast<std::size_t>(from) + 1; at < static_cast<std::size_t>(to); ++at) {
      if (beginsCodePoint(at)) joins.push_back(offsets[at]);
    }
  }
  breaks->setText(icu::UnicodeString());
}

std::size_t TaskQueryMatcher::find(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (from > haystack.size()) return std::string_view::npos;
  if (needle.empty()) return from;
  const char* const begin = haystack.data();
  const std::size_t size = haystack.size();
  const auto offset = [&](const void* at) {
    return at == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(at) - begin);
  };
  if (needle.size() == 1) return offset(std::memchr(begin + from, needle.front(), size - from));
  if (size - from < needle.size()) return std::string_view::npos;
  // memmem builds a table of the needle on every call, which costs more than searching a task's
  // short texts: those are compared at the places that hold the needle's first and last bytes.
  // Long texts keep memmem, whose time does not grow with the needle on repetitive text.
  if (size - from > shortText) {
    return offset(memmem(begin + from, size - from, needle.data(), needle.size()));
  }
  const char* const text = begin + from;
  const std::size_t count = size - from;
  const std::size_t length = needle.size();
  const auto matchesAt = [&](std::size_t at) {
    for (std::size_t k = 1; k + 1 < length; ++k) {
      if (text[at + k] != needle[k]) return false;
    }
    return true;
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: those holding the needle's first byte whose place a needle later
  // holds its last byte; only there are the bytes between compared.
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
  for (; at + length - 1 + 16 <= count; at += 16) {
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + length - 1));
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
    for (; candidates != 0; candidates &= candidates - 1) {
      const auto place = at + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (matchesAt(place)) return from + place;
    }
  }
#endif
  for (; at + length <= count; ++at) {
    if (text[at] == needle.front() && text[at + length - 1] == needle.back() && matchesAt(at)) return from + at;
  }
  return std::string_view::npos;
}

bool TaskQueryMatcher::isFoundInFolded(std::string_view folded, std::span<const std::uint32_t> joins) const {
  if (needle_.empty() || foldedUtf8_.empty()) return false;
  const auto isBoundary = [&](std::size_t at) {
    return !std::binary_search(joins.begin(), joins.end(), static_cast<std::uint32_t>(at));
  };
  const std::string_view needle(foldedUtf8_);
  for (auto at = find(folded, needle); at != std::string_view::npos; at = find(folded, needle, at + 1)) {
    if (isBoundary(at) && isBoundary(at + needle.size())) return true;
  }
  return false;
}

bool TaskQueryMatcher::isFoundInLoweredAscii(std::string_view lowered) const {
  // ASCII folds to ASCII, so a needle with other units is never in it; between two ASCII
  // characters lies a boundary except inside CR LF.
  if (needle_.empty() || foldedNeedle_.empty() || !asciiFoldedNeedle_) return false;
  const std::string_view needle(foldedAsciiBytes_);
  const auto isBoundary = [&](std::size_t at) {
    return at == 0 || at >= lowered.size() || !(lowered[at - 1] == '\r' && lowered[at] == '\n');
  };
  for (auto at = find(lowered, needle); at != std::string_view::npos; at = find(lowered, needle, at + 1)) {
    if (isBoundary(at) && isBoundary(at + needle.size())) return true;
  }
  return false;
}

}  // namespace Vorna::TaskUtils
