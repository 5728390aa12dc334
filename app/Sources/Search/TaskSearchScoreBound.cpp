/*
 * Splits scoreTask into parts by differences from an open, undated task without text, so that a
 * bound is a plain sum.
 */
#include "app/Sources/Search/TaskSearchScoreBound.hpp"

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"

namespace Vorna {

namespace {
constexpr Platform::Date someDay{0};
}  // namespace

TaskSearchScoreBound::TaskSearchScoreBound(bool hasQuery)
    : openBase_(TaskUtils::scoreTask(std::nullopt, false, std::nullopt, someDay)),
      doneBase_(TaskUtils::scoreTask(std::nullopt, true, std::nullopt, someDay)) {
  // Without a query the text points keep their zeros.
  if (!hasQuery) return;
  for (int title = 0; title < 4; ++title) {
    for (const bool inNotes : {false, true}) {
      textPoints_[title][inNotes ? 1 : 0] =
          TaskUtils::scoreTask(TaskUtils::TextPlaces{.title = title, .inNotes = inNotes}, false, std::nullopt, someDay) -
          openBase_;
    }
  }
}

double TaskSearchScoreBound::operator()(const TaskSearchTable::Match& m, std::optional<Platform::Date> relevant,
                                        Platform::Date now) const {
  // Swaps the assumed 4 date points for the actual ones, measured on an open task: a date worth 1
  // lowers the bound by 3.
  return (*this)(m) - mostDatePoints + TaskUtils::scoreTask(std::nullopt, false, relevant, now) - openBase_;
}

int TaskSearchScoreBound::placeIn(std::string_view lowered, std::string_view loweredQuery) {
  // For the query "ab", "cab" gives 1, "abc" 2 and "ab" 3.
  return placeAt(TaskUtils::TaskQueryMatcher::find(lowered, loweredQuery), lowered.size(), loweredQuery.size());
}

}  // namespace Vorna
