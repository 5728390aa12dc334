#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/Sources/Search/TaskSearchTable.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The highest score a search match may reach before its dates are read: the points of the text, of
// the completion and of the date (4 at most), each part taken from scoreTask once. It counts the
// text places found while matching and the best for the others. Without a date the score does not
// depend on the day. Ranking and narrowing walk the matches by these bounds, in halves of a point.
class TaskSearchScoreBound {
 public:
  // The groups by halves of a point start from this one; the topmost holds everything above.
  static constexpr int lowestHalf = -TaskSearchTable::Groups::count / 2;

  explicit TaskSearchScoreBound(bool hasQuery);

  double operator()(const TaskSearchTable::Match& m) const {
    const int title = m.titlePlace >= 0 ? m.titlePlace : 3;
    const bool inNotes = m.hasNotes && (m.notesPlace >= 0 ? m.notesPlace > 0 : true);
    return (m.done ? doneBase_ : openBase_) + textPoints_[title][inNotes ? 1 : 0] + mostDatePoints;
  }
  // The same with the date's points known: the highest score the match may reach before its texts
  // are read again.
  double operator()(const TaskSearchTable::Match& m, std::optional<Platform::Date> relevant, Platform::Date now) const;

  // The score's place of a query in a text that holds it first at `at` (npos: nowhere).
  static int placeAt(std::size_t at, std::size_t textSize, std::size_t querySize) {
    if (at == std::string_view::npos) return 0;
    if (at > 0) return 1;
    return textSize == querySize ? 3 : 2;
  }
  // TaskUtils::queryPlaceInLowered by the byte search the matcher uses.
  static int placeIn(std::string_view lowered, std::string_view loweredQuery);

 private:
  static constexpr double mostDatePoints = 4;
  double openBase_;
  double doneBase_;
  std::array<std::array<double, 2>, 4> textPoints_{};  // by the title's place and the notes
};

}  // namespace Vorna
