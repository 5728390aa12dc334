#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Locale.hpp"

namespace Vorna::TaskUtils {

// A search text prepared once and tested against many task titles and notes, as the search bar
// does on every keystroke. It answers exactly as `Platform::Text::localizedCaseInsensitiveContains`
// in the same locale: letter case is ignored (full case folding, Turkish i in Turkish and
// Azerbaijani), accents count, canonically equivalent forms are the same text, and a match never
// splits a user-perceived character. The needle's folded form is computed once; plain ASCII text
// is compared without the Unicode machinery, other text is folded into per-thread buffers.
class TaskQueryMatcher {
 public:
  TaskQueryMatcher(std::string needle, const Platform::Locale& locale);

  const std::string& needle() const { return needle_; }
  // Whether the needle occurs in `haystack`; an empty needle occurs nowhere. Callable from any
  // thread.
  bool isFoundIn(std::string_view haystack) const;

  // Whether the locale folds the dotted and dotless i apart (Turkish, Azerbaijani).
  static bool isTurkic(const Platform::Locale& locale);
  bool isTurkic() const { return turkic_; }

  // A text in the form the matcher compares, made once and tested against many needles: the
  // folded text as UTF-8, and (appended to `joins`) the byte offsets inside it at which no
  // character begins although a code point does, in order. A match neither starts nor ends at one.
  static void fold(std::string_view text, bool turkic, std::string& folded, std::vector<std::uint32_t>& joins);
  // The same answer as isFoundIn for the text that fold() turned into `folded` and `joins` with the
  // matcher's Turkic setting.
  bool isFoundInFolded(std::string_view folded, std::span<const std::uint32_t> joins) const;
  // Where `needle` first occurs in `haystack` at or after `from`, as std::string_view::find says,
  // by the C library's search, which is faster on the short needles people type.
  static std::size_t find(std::string_view haystack, std::string_view needle, std::size_t from = 0);
  // The needle's folded form as bytes when it is ASCII (else null).
  const std::string* foldedAsciiNeedle() const { return asciiFoldedNeedle_ ? &foldedAsciiBytes_ : nullptr; }
  // The needle's folded form as UTF-8 (empty for an empty needle): the bytes isFoundInFolded
  // looks for.
  const std::string& foldedNeedle() const { return foldedUtf8_; }
  // The same answer as isFoundIn for an ASCII text whose folded form is its lower-cased self
  // (every ASCII text outside Turkish and Azerbaijani, and there those without a capital I);
  // `lowered` is that lower-cased text.
  bool isFoundInLoweredAscii(std::string_view lowered) const;

 private:
  std::string needle_;
  bool turkic_ = false;
  // The needle case-folded and decomposed, as UTF-16.
  std::u16string foldedNeedle_;
  // The same as ASCII bytes, when ASCII text can be compared by lowering its letters: the folded
  // needle is ASCII, cannot begin or end inside a CR LF pair, and the locale lowers ASCII plainly.
  std::string asciiNeedle_;
  bool asciiPathOpen_ = false;
  bool asciiFoldedNeedle_ = false;  // every unit of the folded needle is ASCII
  std::string foldedAsciiBytes_;    // the folded needle as bytes, when it is ASCII
  std::string foldedUtf8_;          // the folded needle as UTF-8
};

}  // namespace Vorna::TaskUtils
