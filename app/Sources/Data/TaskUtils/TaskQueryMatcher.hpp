#pragma once

#include <string>
#include <string_view>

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
  // folded units, and whether each character of the text folded on its own, so that a character
  // boundary lies before every unit except a combining mark and the LF of a CR LF pair (otherwise
  // boundaries are looked up with the full character rules).
  static void fold(std::string_view text, bool turkic, std::u16string& units, bool& plainBoundaries);
  // The same answer as isFoundIn for the text that fold() turned into `units` with the matcher's
  // Turkic setting.
  bool isFoundInFolded(std::u16string_view units, bool plainBoundaries) const;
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
};

}  // namespace Vorna::TaskUtils
