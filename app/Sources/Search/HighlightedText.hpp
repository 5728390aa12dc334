#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Feature/Fields.hpp"

namespace Vorna {

// A text with the runs that a search highlights (drawn in the accent colour, semibold). The runs
// are byte ranges of `text` that start and end on character boundaries, in order, apart from each
// other. Equal when the text and the runs are.
struct HighlightedText {
  struct Range {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const Range&) const = default;
    VORNA_FIELDS(Range, start, length)
  };

  std::string text;
  std::vector<Range> ranges;

  bool operator==(const HighlightedText&) const = default;
  VORNA_FIELDS(HighlightedText, text, ranges)
};

}  // namespace Vorna
