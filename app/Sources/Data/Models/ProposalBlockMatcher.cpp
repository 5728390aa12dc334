/*
 * Scans a message from left to right for proposal blocks: it finds a fence, checks the word after
 * it, skips white space and looks for the closing fence. Offsets count bytes, and each match's
 * `json` is a view into the given text, so that text must outlive the matches.
 */
#include "app/Sources/Data/Models/ProposalBlockMatcher.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace Vorna {
namespace {

constexpr std::string_view fence = "```";
constexpr std::string_view word = "proposal";

bool startsWithWordIgnoringCase(std::string_view text, std::size_t at) {
  // `at` follows a fence found in the text, so it is at most `text.size()` and the unsigned
  // subtraction can't wrap.
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Past the run of white space that starts at `at`.
std::size_t skipWhiteSpace(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  auto offset = static_cast<std::int32_t>(at);
  while (offset < length) {
    std::int32_t next = offset;
    UChar32 codePoint = 0;
    U8_NEXT(bytes, next, length, codePoint);
    // Malformed UTF-8 yields a negative code point and ends the run, so such bytes stay in the
    // block's text.
    if (codePoint < 0 || !u_isUWhiteSpace(codePoint)) break;
    offset = next;
  }
  return static_cast<std::size_t>(offset);
}

}  // namespace

std::vector<ProposalBlockMatcher::Match> ProposalBlockMatcher::matches(std::string_view text) {
  std::vector<Match> found;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t open = text.find(fence, from);
    if (open == std::string_view::npos) break;
    const std::size_t afterFence = open + fence.size();
    if (!startsWithWordIgnoringCase(text, afterFence)) {
      // One byte on, not three: with four backticks before the word, the fence at 0 fails and the
      // one at 1 matches.
      from = open + 1;
      continue;
    }
    const std::size_t jsonBegin = skipWhiteSpace(text, afterFence + word.size());
    const std::size_t close = text.find(fence, jsonBegin);
    // No closing fence after this opening one means none after any later one either.
    if (close == std::string_view::npos) break;
    found.push_back(Match{open, close + fence.size(), text.substr(jsonBegin, close - jsonBegin)});
    // Continues past the closing fence, so it can't also open the next block.
    from = close + fence.size();
  }
  return found;
}

}  // namespace Vorna
