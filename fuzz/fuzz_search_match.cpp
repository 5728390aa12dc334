// Text typed into search against task titles and notes, invalid UTF-8 included. The input's first
// byte picks the locale (Turkish folds the i apart), its first line after that is the query and
// the rest the text. The matcher answers the same on the text and on its folded form; every
// highlighted range lies inside its text, on character boundaries, in order and apart.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Search/LocalSearch.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/Text.hpp"

namespace {

void checkRanges(const Vorna::HighlightedText& highlighted) {
  using Vorna::Fuzz::check;
  const auto boundaries = Platform::Text::graphemeBoundaries(highlighted.text);
  const auto isBoundary = [&](std::size_t offset) {
    return std::binary_search(boundaries.begin(), boundaries.end(), offset);
  };
  std::size_t previousEnd = 0;
  for (const auto& range : highlighted.ranges) {
    check(range.length > 0, "a highlighted range is not empty");
    check(range.start <= highlighted.text.size() && range.length <= highlighted.text.size() - range.start,
          "a highlighted range lies inside its text");
    check(isBoundary(range.start) && isBoundary(range.start + range.length),
          "a highlighted range starts and ends on character boundaries");
    check(range.start >= previousEnd, "highlighted ranges are in order and apart");
    previousEnd = range.start + range.length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Vorna;
  auto input = Fuzz::text(data, size);
  if (input.empty()) return 0;
  static const Platform::Locale locales[] = {Platform::Locale("en_US"), Platform::Locale("tr_TR"),
                                              Platform::Locale("de_DE"), Platform::Locale("az_AZ")};
  const auto& locale = locales[static_cast<std::uint8_t>(input[0]) % std::size(locales)];
  input.remove_prefix(1);
  const auto [query, text] = Fuzz::splitFirstLine(input);

  const TaskUtils::TaskQueryMatcher matcher{std::string(query), locale};
  std::string folded;
  std::vector<std::uint32_t> joins;
  TaskUtils::TaskQueryMatcher::fold(text, matcher.isTurkic(), folded, joins);
  Fuzz::check(std::is_sorted(joins.begin(), joins.end()), "fold lists its joins in order");
  Fuzz::check(matcher.isFoundIn(text) == matcher.isFoundInFolded(folded, joins),
              "isFoundIn agrees with isFoundInFolded on fold's form");

  checkRanges(LocalSearch::highlightMatches(std::string(text), query));
  if (const auto snippet = LocalSearch::matchSnippet(text, query, LocalSearch::snippetRadius)) {
    const auto highlighted = LocalSearch::highlightedSnippet(text, query);
    Fuzz::check(highlighted.has_value() && highlighted->text == *snippet, "the highlighted snippet is the snippet");
    Fuzz::check(!highlighted->ranges.empty(), "a snippet holds the match it was cut around");
    checkRanges(*highlighted);
  }
  return 0;
}
