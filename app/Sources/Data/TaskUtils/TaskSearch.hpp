#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskSearchHit.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchOptions.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

// The task search of the search bar, the assistant's task tool and the assistant's follow-ups: a
// pure computation over the tasks and projects the caller passes. Every function takes the moment
// it treats as "now" (read once by the caller, so one search sees one clock) and, where text is
// ordered, the user's locale.
namespace Vorna::TaskUtils {

// The hits for the request, best first, at most `options.limit` of them. The query is trimmed and
// looked for as one piece of text, case-insensitively in the locale, accents significant, in the
// title and the notes; an empty query matches every task that passes the done and date filters.
std::vector<TaskSearchHit> searchTasks(std::span<const ZelCore::TaskDo> tasks,
                                       const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                       const TaskSearchOptions& options,
                                       Platform::Date now = Platform::Date::now(),
                                       const Platform::Locale& locale = Platform::Locale::current());
// The same over an identified array's records, read where they stand: a copy of every task to
// search would be a second whole task list.
std::vector<TaskSearchHit> searchTasks(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                       const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                       const TaskSearchOptions& options,
                                       Platform::Date now = Platform::Date::now(),
                                       const Platform::Locale& locale = Platform::Locale::current());

// Whether the task's relevant date lies in the request's window (both ends included); a single
// bound is a window of that one instant. No window: every task passes; no relevant date: none.
bool matchesFilters(const ZelCore::TaskDo& task, const TaskSearchOptions& options,
                    Platform::Date now = Platform::Date::now());

// The ranking score: text (only with a query: title equal 8, starts with 6, contains 4; +1 when
// the notes contain it, all on lower-cased text), completion (-6 done, +2 open), closeness of the
// relevant date, and a constant 0.5. `loweredQuery` is the trimmed query lower-cased.
double scoreTask(const ZelCore::TaskDo& task, bool hasQuery, std::string_view loweredQuery,
                 Platform::Date now = Platform::Date::now());

// Where the query was found, for a score computed from texts lowered beforehand: the title's
// place (3 equal, 2 at the start, 1 further in, 0 nowhere) and whether the notes contain it.
struct TextPlaces {
  int title = 0;
  bool inNotes = false;
};
// The same score from the places (none: no query).
double scoreTask(const ZelCore::TaskDo& task, std::optional<TextPlaces> places, Platform::Date now);
// The same score from the places, whether the task is done and its relevant date at `now`.
double scoreTask(std::optional<TextPlaces> places, bool done, std::optional<Platform::Date> relevant,
                 Platform::Date now);

// The lower-cased text the score compares: the root locale's full lower-case mapping, composed,
// so that texts typed in either Unicode form compare alike.
std::string loweredForScoring(std::string_view text);
// The place of the lowered query in an already lowered text, as TextPlaces::title counts it.
int queryPlaceInLowered(std::string_view loweredText, std::string_view loweredQuery);

// The effective start date at `now`, else the deadline, else the reminder.
std::optional<Platform::Date> relevantDate(const ZelCore::TaskDo& task,
                                           Platform::Date now = Platform::Date::now());

// Stable sort by isHitOrderedBefore.
void sortHits(std::vector<TaskSearchHit>& hits, Platform::Date now = Platform::Date::now(),
              const Platform::Locale& locale = Platform::Locale::current());

// Higher score first; then a dated hit (start, else deadline, else reminder) before an undated
// one; then the date nearer to `now` either way; then the title in the locale's case-insensitive
// order.
bool isHitOrderedBefore(const TaskSearchHit& a, const TaskSearchHit& b,
                        Platform::Date now = Platform::Date::now(),
                        const Platform::Locale& locale = Platform::Locale::current());

}  // namespace Vorna::TaskUtils
