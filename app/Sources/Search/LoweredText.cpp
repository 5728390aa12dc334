/*
 * Lower-cases and composes a text while keeping a table that leads from stretches of the result
 * back to the source bytes. The constructor fills both once; originalSpan then looks up the two
 * ends of a range through editAt. An empty table means offsets are passed through unchanged, as
 * for plain ASCII, which is lowered byte for byte without ICU.
 */
#include "app/Sources/Search/LoweredText.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/normalizer2.h>

#include <algorithm>

namespace Vorna {

namespace {

bool isAscii(std::string_view text) {
  unsigned char seen = 0;
  for (const char c : text) seen |= static_cast<unsigned char>(c);
  return (seen & 0x80U) == 0;
}

}  // namespace

LoweredText::LoweredText(std::string_view text) {
  if (isAscii(text)) {
    lowered_.reserve(text.size());
    for (const char c : text) lowered_.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::StringPiece source(text.data(), static_cast<int32_t>(text.size()));
  std::string lowered;
  icu::StringByteSink<std::string> loweredSink(&lowered);
  icu::Edits lowering;
  icu::CaseMap::utf8ToLower("", 0, source, loweredSink, &lowering, status);
  const icu::Normalizer2* composed = icu::Normalizer2::getNFCInstance(status);
  std::string result;
  icu::StringByteSink<std::string> resultSink(&result);
  icu::Edits composing;
  if (U_SUCCESS(status)) composed->normalizeUTF8(0, lowered, resultSink, &composing, status);
  icu::Edits both;
  // One set of edits leads from source to lowered bytes, the other from lowered to composed;
  // merged, they lead straight from source to result.
  if (U_SUCCESS(status)) both.mergeAndAppend(lowering, composing, status);
  if (U_FAILURE(status)) {
    lowered_ = std::string(text);  // compared as it stands: nothing is lost, only case is not ignored
    return;
  }
  lowered_ = std::move(result);
  // The fine iterator keeps neighbouring changes apart; taken as one, a match on "ö" in "ÄÖ" would
  // mark both letters.
  auto walk = both.getFineIterator();
  while (walk.next(status) && U_SUCCESS(status)) {
    if (walk.newLength() == 0) continue;  // nothing of the lowered copy to map
    edits_.push_back(Edit{.source = static_cast<std::size_t>(walk.sourceIndex()),
                          .sourceLength = static_cast<std::size_t>(walk.oldLength()),
                          .lowered = static_cast<std::size_t>(walk.destinationIndex()),
                          .loweredLength = static_cast<std::size_t>(walk.newLength()),
                          .changed = walk.hasChange() != 0});
  }
  if (U_FAILURE(status)) edits_.clear();
}

// Needs a table that is not empty, which originalSpan checks first.
const LoweredText::Edit& LoweredText::editAt(std::size_t loweredIndex) const {
  // The last edit starting at or before the index.
  auto it = std::upper_bound(edits_.begin(), edits_.end(), loweredIndex,
                             [](std::size_t index, const Edit& e) { return index < e.lowered; });
  return it == edits_.begin() ? edits_.front() : *std::prev(it);
}

std::pair<std::size_t, std::size_t> LoweredText::originalSpan(std::size_t begin, std::size_t end) const {
  if (edits_.empty()) return {begin, end};
  const auto sourceEnd = [](const Edit& e) { return e.source + e.sourceLength; };
  std::size_t first = sourceEnd(edits_.back());
  if (begin < lowered_.size()) {
    const Edit& e = editAt(begin);
    first = e.changed ? e.source : e.source + (begin - e.lowered);
  }
  std::size_t last = first;
  if (end > begin) {
    // The end is exclusive, so the last byte inside is looked up. In "İb" the stretches go from 2
    // bytes to 3 and from 1 to 1: lowered [3, 4) gives [2, 3), while [0, 1) widens to [0, 2).
    const Edit& e = editAt(end - 1);
    last = e.changed ? sourceEnd(e) : e.source + (end - e.lowered);
  }
  return {first, std::max(first, last)};
}

}  // namespace Vorna
