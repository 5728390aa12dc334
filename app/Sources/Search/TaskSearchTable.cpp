#include "app/Sources/Search/TaskSearchTable.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchRanker.hpp"

namespace Vorna {

namespace {

using TaskUtils::TaskQueryMatcher;
using ZelCore::TaskDo;

constexpr double absent = std::numeric_limits<double>::quiet_NaN();
// A table shares the stores of the one before unless they would hold this many or more than
// twice what is still in use (and a megabyte): then it copies what it uses into one store.
constexpr std::size_t maximumStores = 16;
constexpr std::size_t slack = 1 << 20;

bool isAscii(std::string_view text) {
  unsigned char seen = 0;
  for (const char c : text) seen |= static_cast<unsigned char>(c);
  return (seen & 0x80U) == 0;
}

std::uint32_t size32(std::size_t size) { return static_cast<std::uint32_t>(size); }

double stored(const std::optional<Platform::Date>& date) {
  return date ? date->timeIntervalSinceReferenceDate() : absent;
}
std::optional<Platform::Date> date(double seconds) {
  if (std::isnan(seconds)) return std::nullopt;
  return Platform::Date(seconds);
}

// The score's place of a query in a text that holds it first at `at` (npos: nowhere).
int placeAt(std::size_t at, std::size_t textSize, std::size_t querySize) {
  if (at == std::string_view::npos) return 0;
  if (at > 0) return 1;
  return textSize == querySize ? 3 : 2;
}

}  // namespace

TaskSearchTable::TaskSearchTable(Platform::IdentifiedArray<TaskDo> tasks, bool turkic, const TaskSearchTable* previous)
    : tasks_(std::move(tasks)), turkic_(turkic) {
  if (previous != nullptr && previous->turkic_ != turkic_) previous = nullptr;
  bool sharing = false;
  if (previous != nullptr) {
    std::size_t held = 0;
    for (const auto& store : previous->stores_) held += store->size();
    sharing = previous->stores_.size() < maximumStores && held <= 2 * previous->liveBytes_ + slack;
    if (sharing) stores_ = previous->stores_;
  }
  auto own = std::make_shared<Store>();
  own_ = own.get();
  if (previous != nullptr && !sharing) {
    own_->bytes.reserve(previous->liveBytes_);
  }
  stores_.push_back(own);
  rows_.reserve(tasks_.size());
  facts_.reserve(tasks_.size());
  std::size_t index = 0;
  for (const TaskDo& task : tasks_) {
    facts_.push_back(Facts{.start = stored(task.startDate),
                           .deadline = stored(task.deadline),
                           .reminder = stored(task.reminder),
                           .done = task.done,
                           .startIncludesTime = task.startDateIncludesTime,
                           .keepsStoredStart = task.projectID == "completed" || task.projectID == "deleted",
                           .hasNotes = !task.notes.empty()});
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
    const auto reuse = [&](const Text& text) { return sharing ? keep(*previous, text) : copy(*previous, text); };
    row.title = before != nullptr && before->task->title == task.title ? reuse(before->title) : add(task.title);
    row.notes = before != nullptr && before->task->notes == task.notes ? reuse(before->notes) : add(task.notes);
    liveBytes_ += sizeOf(row.title) + sizeOf(row.notes);
    rows_.push_back(row);
    ++index;
  }
  std::string().swap(scratch_);
  if (own_->size() > slack) {  // a whole new store: no room kept for growth
    own_->bytes.shrink_to_fit();
    own_->folded.shrink_to_fit();
    own_->joins.shrink_to_fit();
  }
  own_ = nullptr;
}

TaskSearchTable::Text TaskSearchTable::add(std::string_view text) {
  Text out;
  out.store = static_cast<std::uint8_t>(stores_.size() - 1);
  if (text.empty()) return out;
  ++foldedTexts_;
  Store& store = *own_;
  out.lowered = size32(store.bytes.size());
  // ASCII folds by lowering its letters, except that the Turkic fold turns a capital I dotless.
  if (isAscii(text) && !(turkic_ && text.find('I') != std::string_view::npos)) {
    for (const char c : text) store.bytes.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    out.loweredSize = size32(text.size());
    return out;
  }
  const std::string lowered = TaskUtils::loweredForScoring(text);
  store.bytes += lowered;
  out.loweredSize = size32(lowered.size());
  out.form = Text::Form::folded;
  out.joins = size32(store.joins.size());
  TaskQueryMatcher::fold(text, turkic_, scratch_, store.joins);
  out.joinCount = size32(store.joins.size()) - out.joins;
  out.folded = size32(store.folded.size());
  out.foldedSize = size32(scratch_.size());
  store.folded += scratch_;
  return out;
}

TaskSearchTable::Text TaskSearchTable::keep(const TaskSearchTable&, const Text& text) {
  return text;  // the store it names is one of this table's too, at the same place
}

TaskSearchTable::Text TaskSearchTable::copy(const TaskSearchTable& from, const Text& text) {
  Store& store = *own_;
  Text out = text;
  out.store = static_cast<std::uint8_t>(stores_.size() - 1);
  out.lowered = size32(store.bytes.size());
  store.bytes.append(from.lowered(text));
  out.folded = size32(store.folded.size());
  store.folded.append(from.folded(text));
  out.joins = size32(store.joins.size());
  const auto joins = from.joins(text);
  store.joins.insert(store.joins.end(), joins.begin(), joins.end());
  return out;
}

std::size_t TaskSearchTable::bytes() const {
  std::size_t held = sizeof(*this) + rows_.capacity() * sizeof(Row) + facts_.capacity() * sizeof(Facts);
  for (const auto& store : stores_) {
    held += sizeof(Store) + store->bytes.capacity() + store->folded.capacity() +
            store->joins.capacity() * sizeof(std::uint32_t);
  }
  return held;
}

bool TaskSearchTable::holds(const TaskQueryMatcher& matcher, const Text& text) const {
  if (text.form == Text::Form::ascii) return matcher.isFoundInLoweredAscii(lowered(text));
  return matcher.isFoundInFolded(folded(text), joins(text));
}

// TaskDo::effectiveStartDate, then the deadline, then the reminder, as TaskUtils::relevantDate.
std::optional<Platform::Date> TaskSearchTable::relevantDate(const Facts& facts, Platform::Date now) {
  if (!std::isnan(facts.start)) {
    if (!facts.keepsStoredStart && facts.start < now.timeIntervalSinceReferenceDate() && !facts.startIncludesTime) {
      return now;
    }
    return date(facts.start);
  }
  if (!std::isnan(facts.deadline)) return date(facts.deadline);
  return date(facts.reminder);
}

std::vector<TaskSearchTable::Match> TaskSearchTable::match(const TaskQueryMatcher& matcher, bool hasQuery,
                                                           std::string_view loweredQuery,
                                                           const TaskUtils::TaskSearchOptions& options,
                                                           Platform::Date now, const std::vector<Match>* within) const {
  const bool filtersDates = options.dateIntervalStart || options.dateIntervalEnd;
  // Where the folded needle is ASCII and equals the lower-cased query, one look at an ASCII text
  // finds both the match and the place the score counts; a needle that cannot split a CR LF pair
  // needs no look at boundaries.
  const std::string* ascii = matcher.foldedAsciiNeedle();
  const bool sameForms = hasQuery && ascii != nullptr && *ascii == loweredQuery;
  const bool boundariesFree = sameForms && ascii->front() != '\n' && ascii->back() != '\r';
  const auto look = [&](const Text& text) -> Found {
    if (sameForms && text.form == Text::Form::ascii) {
      const std::string_view in = lowered(text);
      const auto at = TaskQueryMatcher::find(in, *ascii);
      const bool matched = at != std::string_view::npos && (boundariesFree || matcher.isFoundInLoweredAscii(in));
      return {placeAt(at, in.size(), ascii->size()), matched};
    }
    return {-1, holds(matcher, text)};
  };
  std::vector<Match> out;
  const auto consider = [&](std::uint32_t index) {
    if (facts_[index].done && !options.includeCompleted) return;
    const Row& row = rows_[index];
    if (filtersDates && !TaskUtils::matchesFilters(*row.task, options, now)) return;
    Match found{.row = index};
    if (hasQuery) {
      const Found title = look(row.title);
      const Found notes = look(row.notes);
      if (!title.matched && !notes.matched) return;
      found.inTitle = title.matched;
      found.inNotes = notes.matched;
      found.titlePlace = static_cast<std::int8_t>(title.place);
      found.notesPlace = static_cast<std::int8_t>(notes.place);
    }
    out.push_back(found);
  };
  if (within != nullptr) {
    out.reserve(within->size());
    for (const Match& m : *within) consider(m.row);
  } else {
    out.reserve(rows_.size() / 4);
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
  // The score adds the text's points (8 at most for the title, 1 for the notes) and the points of
  // its date (4 at most) to the rest: a task that could not be kept with the most of them is
  // passed over before its date, then before its texts, are looked at.
  constexpr double mostTextPoints = 8;
  constexpr double mostDatePoints = 4;
  const double noDate = TaskUtils::scoreTask(TaskUtils::TextPlaces{}, false, std::nullopt, now);
  const double noDateDone = TaskUtils::scoreTask(TaskUtils::TextPlaces{}, true, std::nullopt, now);
  for (const Match& m : matches) {
    const Facts& facts = facts_[m.row];
    std::optional<TaskUtils::TextPlaces> places;
    const double textPoints = hasQuery ? mostTextPoints + (facts.hasNotes ? 1 : 0) : 0;
    if (!ranker.mayKeep((facts.done ? noDateDone : noDate) + mostDatePoints + textPoints)) continue;
    const auto relevant = relevantDate(facts, now);
    if (hasQuery) {
      const double rest = TaskUtils::scoreTask(TaskUtils::TextPlaces{}, facts.done, relevant, now);
      if (!ranker.mayKeep(rest + textPoints)) continue;
      const Row& row = rows_[m.row];
      const int title =
          m.titlePlace >= 0 ? m.titlePlace : TaskUtils::queryPlaceInLowered(lowered(row.title), loweredQuery);
      const bool inNotes = facts.hasNotes && (m.notesPlace >= 0 ? m.notesPlace > 0
                                                                : TaskUtils::queryPlaceInLowered(lowered(row.notes),
                                                                                                 loweredQuery) > 0);
      places = TaskUtils::TextPlaces{.title = title, .inNotes = inNotes};
    }
    ranker.offer(*rows_[m.row].task, m.row, TaskUtils::scoreTask(places, facts.done, relevant, now), relevant,
                 m.inTitle, m.inNotes);
  }
  return std::move(ranker).hits(projects);
}

}  // namespace Vorna
