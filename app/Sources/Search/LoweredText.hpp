#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vorna {

// A text lower-cased as the search bar compares it (the root locale's full mapping, then
// composed), which remembers where each part came from, so that a run found in the lower-cased
// copy can be mapped back onto the text itself even where lowering changed the length.
class LoweredText {
 public:
  explicit LoweredText(std::string_view text);

  const std::string& lowered() const { return lowered_; }
  // The part of the original text that the lowered bytes [begin, end) came from; a bound inside a
  // changed stretch widens to that whole stretch.
  std::pair<std::size_t, std::size_t> originalSpan(std::size_t begin, std::size_t end) const;

 private:
  // One stretch of the text: unchanged, or changed as a whole.
  struct Edit {
    std::size_t source = 0;
    std::size_t sourceLength = 0;
    std::size_t lowered = 0;
    std::size_t loweredLength = 0;
    bool changed = false;
  };
  const Edit& editAt(std::size_t loweredIndex) const;

  std::string lowered_;
  std::vector<Edit> edits_;  // empty when nothing changed in length or place
};

}  // namespace Vorna
