#include "app/Sources/Search/TaskSearchTable.hpp"

#include <algorithm>
#include <utility>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchRanker.hpp"

namespace Vorna {

namespace {

using TaskUtils::TaskQueryMatcher;
using ZelCore::TaskDo;

bool isAscii(std::string_view text) {
  unsigned char seen = 0;
  for (const char c : text) seen |= static_cast<unsigned char>(c);
  return (seen & 0x80U) == 0;
}

std::uint32_t size32(std::size_t size) { return static_cast<std::uint32_t>(size); }

}  // namespace

TaskSearchTable::TaskSearchTable(Platform::IdentifiedArray<TaskDo> tasks, bool turkic, const TaskSearchTable* previous)
    : tasks_(std::move(tasks)), turkic_(turkic) {
  if (previous != nullptr && previous->turkic_ != turkic_) previous = nullptr;
  rows_.reserve(tasks_.size());
  if (previous != nullptr) {
    bytes_.reserve(previous->bytes_.size());
    units_.reserve(previous->units_.size());
  }
  std::size_t index = 0;
  for (const TaskDo& task : tasks_) {
    Row row{.task = &task};
    const Row* before = nullptr;
    if (previous != nullptr) {
      // Most versions keep the order: the same place is looked at before the id's.
      if (index < previous->rows_.size() && previous->rows_[index].task->id == task.id) {
        before = &previous->rows_[index];
      } else if (const auto at = previous->tasks_.indexOf(task.id)) {
        before = &previous->rows_[*at];
      }
    }
    row.title = before != nullptr && before->task->title == task.title ? copy(*previous, before->title) : add(task.title);
    row.notes = before != nullptr && before->task->notes == task.notes ? copy(*previous, before->notes) : add(task.notes);
    rows_.push_back(row);
    ++index;
  }
  std::u16string().swap(scratch_);
}

TaskSearchTable::Text TaskSearchTable::add(std::string_view text) {
  Text out;
  if (text.empty()) return out;
  ++foldedTexts_;
  out.lowered = size32(bytes_.size());
  // ASCII folds by lowering its letters, except that the Turkic fold turns a capital I dotless.
  if (isAscii(text) && !(turkic_ && text.find('I') != std::string_view::npos)) {
    for (const char c : text) bytes_.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    out.loweredSize = size32(text.size());
    return out;
  }
  const std::string lowered = TaskUtils::loweredForScoring(text);
  bytes_ += lowered;
  out.loweredSize = size32(lowered.size());
  bool plain = false;
  TaskQueryMatcher::fold(text, turkic_, scratch_, plain);
  out.form = plain ? Text::Form::plain : Text::Form::full;
  out.folded = size32(units_.size());
  out.foldedSize = size32(scratch_.size());
  units_ += scratch_;
  return out;
}

TaskSearchTable::Text TaskSearchTable::copy(const TaskSearchTable& from, const Text& text) {
  Text out = text;
  out.lowered = size32(bytes_.size());
  bytes_.append(from.lowered(text));
  out.folded = size32(units_.size());
  units_.append(from.folded(text));
  return out;
}

std::size_t TaskSearchTable::bytes() const {
  return sizeof(*this) + rows_.capacity() * sizeof(Row) + bytes_.capacity() + units_.capacity() * sizeof(char16_t);
}

bool TaskSearchTable::holds(const TaskQueryMatcher& matcher, const Text& text) const {
  if (text.form == Text::Form::ascii) return matcher.isFoundInLoweredAscii(lowered(text));
  return matcher.isFoundInFolded(folded(text), text.form == Text::Form::plain);
}

std::vector<TaskSearchTable::Match> TaskSearchTable::match(const TaskQueryMatcher& matcher, bool hasQuery,
                                                           const TaskUtils::TaskSearchOptions& options,
                                                           Platform::Date now, const std::vector<Match>* within) const {
  const bool filtersDates = options.dateIntervalStart || options.dateIntervalEnd;
  std::vector<Match> out;
  const auto consider = [&](std::uint32_t index) {
    const Row& row = rows_[index];
    if (row.task->done && !options.includeCompleted) return;
    if (filtersDates && !TaskUtils::matchesFilters(*row.task, options, now)) return;
    Match found{.row = index};
    if (hasQuery) {
      found.inTitle = holds(matcher, row.title);
      found.inNotes = holds(matcher, row.notes);
      if (!found.inTitle && !found.inNotes) return;
    }
    out.push_back(found);
  };
  if (within != nullptr) {
    out.reserve(within->size());
    for (const Match& m : *within) consider(m.row);
  } else {
    for (std::uint32_t i = 0; i < rows_.size(); ++i) consider(i);
  }
  return out;
}

std::vector<TaskUtils::TaskSearchHit> TaskSearchTable::rank(const std::vector<Match>& matches, bool hasQuery,
                                                            std::string_view loweredQuery,
                                                            const TaskUtils::TaskSearchOptions& options,
                                                            const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                                            Platform::Date now, const Platform::Locale& locale) const {
  TaskUtils::TaskSearchRanker ranker(options.limit, now, locale);
  for (const Match& m : matches) {
    const Row& row = rows_[m.row];
    std::optional<TaskUtils::TextPlaces> places;
    if (hasQuery) {
      places = TaskUtils::TextPlaces{
          .title = TaskUtils::queryPlaceInLowered(lowered(row.title), loweredQuery),
          .inNotes = !row.task->notes.empty() && TaskUtils::queryPlaceInLowered(lowered(row.notes), loweredQuery) > 0};
    }
    ranker.offer(*row.task, m.row, TaskUtils::scoreTask(*row.task, places, now), m.inTitle, m.inNotes);
  }
  return std::move(ranker).hits(projects);
}

}  // namespace Vorna
