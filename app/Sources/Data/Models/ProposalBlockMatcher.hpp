#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace Vorna {

// Finds the fenced proposal blocks of a message text: three backticks, "proposal" in any letter
// case, any run of Unicode white space, then the shortest text up to the next three backticks.
// The one matcher of every reader and of the status rewrite; linear in the text, so a message of
// any length and content is safe to scan. A fence without its closing fence is no block.
struct ProposalBlockMatcher {
  struct Match {
    std::size_t begin = 0;  // the opening fence, in bytes
    std::size_t end = 0;    // just past the closing fence
    std::string_view json;  // between the white space and the closing fence
  };

  static std::vector<Match> matches(std::string_view text);
};

}  // namespace Vorna
