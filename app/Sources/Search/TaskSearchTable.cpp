#include "app/Sources/Search/TaskSearchTable.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "app/Sources/Data/TaskUtils/TaskQueryMatcher.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchRanker.hpp"
#include "app/Sources/Search/TaskSearchScoreBound.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/RunShared.hpp"

namespace Vorna {

namespace {

using TaskUtils::TaskQueryMatcher;
using ZelCore::TaskDo;

constexpr double absent = std::numeric_limits<double>::quiet_NaN();
// A table shares the stores of the one before unless they would hold this many or more than
// twice what is still in use (and a megabyte): then it copies what it uses into one store.
constexpr std::size_t maximumStores = 16;
constexpr std::size_t slack = 1 << 20;

bool isAsciiText(std::string_view text) {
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

// The bit of a byte in the set of bytes a text holds: each lower-case ASCII letter and digit has
// one of its own, so that a text holds such a byte exactly when its set has the bit; every other
// byte shares one with others, so that its bit only tells where it cannot be.
constexpr unsigned ownBits = 36;
bool hasOwnBit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
std::uint64_t byteBit(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return std::uint64_t{1} << (byte - 'a');
  if (byte >= '0' && byte <= '9') return std::uint64_t{1} << (26 + byte - '0');
  return std::uint64_t{1} << (ownBits + byte % (64 - ownBits));
}

}  // namespace

std::uint64_t TaskSearchTable::bytesIn(std::string_view text) {
  static const auto bits = [] {
    std::array<std::uint64_t, 256> made{};
    for (std::size_t byte = 0; byte < made.size(); ++byte) made[byte] = byteBit(static_cast<char>(byte));
    return made;
  }();
  std::uint64_t bytes = 0;
  for (const char c : text) bytes |= bits[static_cast<unsigned char>(c)];
  return bytes;
}

// The set of the pairs of bytes that stand next to each other in a text, each pair hashed to one
// of 64 bits: a text that holds the needle holds each of its pairs, so a text lacking one of the
// needle's bits is passed over unread. Titles are short enough to leave most bits clear.
std::uint64_t TaskSearchTable::pairsIn(std::string_view text) {
  std::uint64_t pairs = 0;
  for (std::size_t at = 1; at < text.size(); ++at) {
    const auto pair = static_cast<std::uint32_t>(static_cast<unsigned char>(text[at - 1])) << 8 |
                      static_cast<unsigned char>(text[at]);
    pairs |= std::uint64_t{1} << ((pair * 0x9E3779B1U) >> 26);
  }
  return pairs;
}

TaskSearchTable::TaskSearchTable(Platform::IdentifiedArray<TaskDo> tasks, bool turkic, const TaskSearchTable* previous,
                                 const Platform::Locale* collation)
    : tasks_(std::move(tasks)), turkic_(turkic) {
  std::optional<Platform::Locale> keyLocale;
  if (collation != nullptr) {
    collation_ = collation->identifier();
    keyLocale.emplace(collation_);
  }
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
  scoreInputs_.reserve(tasks_.size());
  prefilters_.reserve(tasks_.size());
  firstKeyPrefilters_.reserve(tasks_.size());
  std::size_t index = 0;
  for (const TaskDo& task : tasks_) {
    const double start = stored(task.startDate);
    const double deadline = stored(task.deadline);
    const bool keepsStoredStart = task.projectID == "completed" || task.projectID == "deleted";
    const double from = !std::isnan(start) ? start : (!std::isnan(deadline) ? deadline : stored(task.reminder));
    scoreInputs_.push_back(ScoreInputs{.date = from,
                           .passedStartIsNow = !std::isnan(start) && !keepsStoredStart && !task.startDateIncludesTime});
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
    const bool sameTitle = before != nullptr && before->task->title == task.title;
    const bool sameNotes = before != nullptr && before->task->notes == task.notes;
    row.title = sameTitle ? reuse(before->title) : add(task.title);
    row.notes = sameNotes ? reuse(before->notes) : add(task.notes);
    scoreInputs_.back().titleSize = row.title.loweredSize;
    const std::string_view loweredTitle = lowered(row.title);
    loweredTitle.substr(0, ScoreInputs::startSize).copy(scoreInputs_.back().titleStart.data(), ScoreInputs::startSize);
    if (keyLocale) {
      // A kept title's key stays in the store it was made in, or moves with the title.
      if (sameTitle && previous->collation_ == collation_ && sharing) {
        row.key = before->key;
        row.keySize = before->keySize;
        row.keyStore = before->keyStore;
      } else {
        row.keyStore = static_cast<std::uint8_t>(stores_.size() - 1);
        row.key = size32(own_->keys.size());
        if (sameTitle && previous->collation_ == collation_) {
          own_->keys.append(previous->key(*before));
        } else {
          own_->keys += Platform::Text::localizedCaseInsensitiveSortKey(task.title, *keyLocale);
        }
        row.keySize = size32(own_->keys.size()) - row.key;
      }
      liveBytes_ += row.keySize;
    }
    liveBytes_ += sizeOf(row.title) + sizeOf(row.notes);
    Prefilter prefilter{.titleSize = static_cast<std::uint8_t>(std::min<std::uint32_t>(row.title.loweredSize, longTitle)),
                    .done = task.done,
                    .hasNotes = !task.notes.empty(),
                    .titleForm = row.title.form,
                    .notesForm = row.notes.form};
    const std::size_t wasAt = before != nullptr ? static_cast<std::size_t>(before - previous->rows_.data()) : 0;
    const Prefilter* was = before != nullptr ? &previous->prefilters_[wasAt] : nullptr;
    const FirstKeyPrefilter* wasOne = before != nullptr ? &previous->firstKeyPrefilters_[wasAt] : nullptr;
    FirstKeyPrefilter one{.titleSize = prefilter.titleSize,
                .done = prefilter.done,
                .hasNotes = prefilter.hasNotes,
                .notesAscii = row.notes.form == Text::Form::ascii};
    if (sameTitle) {
      prefilter.titleBytes = was->titleBytes;
      prefilter.titlePairs = was->titlePairs;
      one.titleWhole = wasOne->titleWhole;
      one.titleLowered = wasOne->titleLowered;
      one.titleFirst = wasOne->titleFirst;
      one.titleIsOneByte = wasOne->titleIsOneByte;
    } else {
      const std::string_view title = lowered(row.title);
      prefilter.titleBytes = bytesOf(row.title);
      prefilter.titlePairs = pairsOf(row.title);
      one.titleWhole = wholeBytesOf(row.title);
      one.titleLowered = bytesIn(title);
      one.titleFirst = title.empty() ? '\0' : title.front();
      one.titleIsOneByte = title.size() == 1;
    }
    prefilter.notesBytes = sameNotes ? was->notesBytes : bytesOf(row.notes);
    prefilter.notesPairs = sameNotes ? was->notesPairs : pairsOf(row.notes);
    one.notesWhole = sameNotes ? wasOne->notesWhole : wholeBytesOf(row.notes);
    firstKeyPrefilters_.push_back(one);
    prefilters_.push_back(prefilter);
    rows_.push_back(row);
    ++index;
  }
  std::string().swap(scratch_);
  if (own_->size() > slack) {  // a whole new store: no room kept for growth
    own_->bytes.shrink_to_fit();
    own_->folded.shrink_to_fit();
    own_->joins.shrink_to_fit();
    own_->keys.shrink_to_fit();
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
  if (isAsciiText(text) && !(turkic_ && text.find('I') != std::string_view::npos)) {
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
  std::size_t held = sizeof(*this) + rows_.capacity() * sizeof(Row) + scoreInputs_.capacity() * sizeof(ScoreInputs) +
                     prefilters_.capacity() * sizeof(Prefilter) + firstKeyPrefilters_.capacity() * sizeof(FirstKeyPrefilter);
  for (const auto& store : stores_) {
    held += sizeof(Store) + store->bytes.capacity() + store->folded.capacity() +
            store->joins.capacity() * sizeof(std::uint32_t) + store->keys.capacity();
  }
  return held;
}

std::uint64_t TaskSearchTable::bytesOf(const Text& text) const {
  return bytesIn(text.form == Text::Form::ascii ? lowered(text) : folded(text));
}

std::uint64_t TaskSearchTable::pairsOf(const Text& text) const {
  return pairsIn(text.form == Text::Form::ascii ? lowered(text) : folded(text));
}

std::uint64_t TaskSearchTable::wholeBytesOf(const Text& text) const {
  // Between two ASCII characters lies a boundary except inside CR LF, which have no bits of their
  // own; in a folded text a byte stands alone where neither it nor the next byte is joined.
  if (text.form == Text::Form::ascii) return bytesOf(text);
  const std::string_view bytes = folded(text);
  const auto joined = joins(text);
  auto next = joined.begin();  // the first join at or after the byte looked at
  std::uint64_t whole = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    while (next != joined.end() && *next < at) ++next;
    const bool joinedHere = next != joined.end() && *next == at;
    const auto after = joinedHere ? next + 1 : next;  // the first join after the byte
    const bool joinedAfter = after != joined.end() && *after == at + 1;
    if (hasOwnBit(bytes[at]) && !joinedHere && !joinedAfter) whole |= byteBit(bytes[at]);
  }
  return whole;
}

bool TaskSearchTable::holds(const TaskQueryMatcher& matcher, const Text& text) const {
  if (text.form == Text::Form::ascii) return matcher.isFoundInLoweredAscii(lowered(text));
  return matcher.isFoundInFolded(folded(text), joins(text));
}

// TaskDo::effectiveStartDate, then the deadline, then the reminder, as TaskUtils::relevantDate.
std::optional<Platform::Date> TaskSearchTable::relevantDate(const ScoreInputs& inputs, Platform::Date now) {
  if (inputs.passedStartIsNow && inputs.date < now.timeIntervalSinceReferenceDate()) return now;
  return date(inputs.date);
}

std::vector<TaskSearchTable::Match> TaskSearchTable::match(const TaskQueryMatcher& matcher, bool hasQuery,
                                                           std::string_view loweredQuery,
                                                           const TaskUtils::TaskSearchOptions& options,
                                                           Platform::Date now, const std::vector<Match>* within,
                                                           bool carryCandidates) const {
  const bool filtersDates = options.dateIntervalStart || options.dateIntervalEnd;
  // Where the folded needle is ASCII and equals the lower-cased query, one look at an ASCII text
  // finds both the match and the place the score counts; a needle that cannot split a CR LF pair
  // needs no look at boundaries.
  const std::string* ascii = matcher.foldedAsciiNeedle();
  const bool sameForms = hasQuery && ascii != nullptr && *ascii == loweredQuery;
  const bool boundariesFree = sameForms && ascii->front() != '\n' && ascii->back() != '\r';
  // A text lacking one of the needle's bytes is not read. A one-byte needle with a bit of its own
  // is answered by the row's prefilter alone.
  const std::uint64_t needleBytes = bytesIn(matcher.foldedNeedle());
  const std::uint64_t needlePairs = pairsIn(matcher.foldedNeedle());
  const auto mayHold = [&](std::uint64_t bytes, std::uint64_t pairs) {
    return (bytes & needleBytes) == needleBytes && (pairs & needlePairs) == needlePairs;
  };
  const bool byBits = sameForms && ascii->size() == 1 && hasOwnBit(ascii->front());
  const auto look = [&](const Text& text, Text::Form form, std::uint64_t bytes, std::uint64_t pairs) -> Found {
    const bool sameBytes = sameForms && form == Text::Form::ascii;
    if (!mayHold(bytes, pairs)) return {sameBytes ? 0 : -1, false};
    if (sameBytes) {
      const std::string_view in = lowered(text);
      const auto at = TaskQueryMatcher::find(in, *ascii);
      const bool matched = at != std::string_view::npos && (boundariesFree || matcher.isFoundInLoweredAscii(in));
      return {TaskSearchScoreBound::placeAt(at, in.size(), ascii->size()), matched};
    }
    return {-1, holds(matcher, text)};
  };
  const bool asciiQuery = isAsciiText(loweredQuery);
  // `mayLeaveNotes`: the row was no candidate of the shorter query, so its notes may stay unread.
  const auto consider = [&](std::uint32_t index, bool mayLeaveNotes, std::vector<Match>& out) {
    if (byBits) {
      const FirstKeyPrefilter& one = firstKeyPrefilters_[index];
      if (one.done && !options.includeCompleted) return;
      const bool inTitle = (one.titleWhole & needleBytes) != 0;
      const bool inNotes = (one.notesWhole & needleBytes) != 0;
      if (!inTitle && !inNotes) return;
      if (filtersDates && !TaskUtils::matchesFilters(*rows_[index].task, options, now)) return;
      const char byte = ascii->front();
      const bool inLoweredTitle = (one.titleLowered & needleBytes) != 0;
      // Only whether the notes hold the query counts, in the lower-cased form that is the same text
      // only for ASCII.
      out.push_back(Match{
          .row = index,
          .inTitle = inTitle,
          .inNotes = inNotes,
          .titlePlace = static_cast<std::int8_t>(
              !inLoweredTitle ? 0 : (one.titleFirst != byte ? 1 : (one.titleIsOneByte ? 3 : 2))),
          .notesPlace = static_cast<std::int8_t>(one.notesAscii ? (inNotes ? 1 : 0) : -1),
          .done = one.done,
          .hasNotes = one.hasNotes,
          .titleSize = one.titleSize});
      return;
    }
    const Prefilter& prefilter = prefilters_[index];
    if (prefilter.done && !options.includeCompleted) return;
    if (hasQuery && !mayHold(prefilter.titleBytes, prefilter.titlePairs) &&
        !mayHold(prefilter.notesBytes, prefilter.notesPairs)) {
      return;
    }
    const Row& row = rows_[index];
    if (filtersDates && !TaskUtils::matchesFilters(*row.task, options, now)) return;
    Match found{.row = index, .done = prefilter.done, .hasNotes = prefilter.hasNotes, .titleSize = prefilter.titleSize};
    if (hasQuery) {
      Found title = look(row.title, prefilter.titleForm, prefilter.titleBytes, prefilter.titlePairs);
      // The title's place is worth up to eight points: it is found here, while the title is at
      // hand, so that ranking knows it (an ASCII title holds no query with other bytes).
      if (title.place < 0) {
        title.place = prefilter.titleForm == Text::Form::ascii && !asciiQuery
                          ? 0
                          : TaskSearchScoreBound::placeIn(lowered(row.title), loweredQuery);
      }
      found.inTitle = title.matched;
      found.titlePlace = static_cast<std::int8_t>(title.place);
      // Notes are most of the text and seldom decide the hits: a match by its title, or a
      // candidate by its notes' bytes, is kept with them unread; ranking reads the few it reaches.
      const bool notesMayHold = prefilter.hasNotes && mayHold(prefilter.notesBytes, prefilter.notesPairs);
      if (title.matched || (notesMayHold && mayLeaveNotes)) {
        found.notesUnread = notesMayHold;
        found.inNotes = false;
        // Notes without the needle's bytes: the lower-cased form is that text too only for ASCII.
        found.notesPlace =
            static_cast<std::int8_t>(!notesMayHold && sameForms && prefilter.notesForm == Text::Form::ascii ? 0 : -1);
        out.push_back(found);
        return;
      }
      const Found notes = look(row.notes, prefilter.notesForm, prefilter.notesBytes, prefilter.notesPairs);
      if (!notes.matched) return;
      found.inNotes = notes.matched;
      found.notesPlace = static_cast<std::int8_t>(notes.place);
    }
    out.push_back(found);
  };
  // The looks of the positions [begin, end) of the rows to look at, in their order.
  const auto scan = [&](std::size_t begin, std::size_t end) {
    std::vector<Match> part;
    if (within != nullptr) {
      part.reserve(end - begin);
      for (std::size_t i = begin; i < end; ++i) {
        consider((*within)[i].row, carryCandidates || !(*within)[i].isCandidate(), part);
      }
    } else {
      part.reserve((end - begin) / 4);
      // A first look leaves no candidates: a query pasted whole would have ranking read them all.
      for (std::size_t i = begin; i < end; ++i) consider(static_cast<std::uint32_t>(i), false, part);
    }
    return part;
  };
  const std::size_t count = within != nullptr ? within->size() : rows_.size();
  // A long look reads tens of megabytes of text, as fast as memory gives them: it is shared among
  // a few threads, each taking one stretch, and the stretches are joined in their order, so the
  // matches are the same as one thread's. Everything a look reads is the table's and does not
  // change.
  constexpr std::size_t sharedFrom = 32'768;
  const std::size_t parts = Platform::partsFor(count, sharedFrom);
  if (parts == 1) return scan(0, count);
  const std::size_t stretch = (count + parts - 1) / parts;
  std::vector<std::vector<Match>> found(parts);
  Platform::runShared(parts, [&](std::size_t p) {
    found[p] = scan(std::min(count, p * stretch), std::min(count, (p + 1) * stretch));
  });
  std::vector<Match> out = std::move(found.front());
  for (std::size_t p = 1; p < parts; ++p) out.insert(out.end(), found[p].begin(), found[p].end());
  return out;
}

TaskSearchTable::Groups TaskSearchTable::group(const std::vector<Match>& matches, bool hasQuery) {
  const TaskSearchScoreBound mostBeforeDate(hasQuery);
  constexpr int buckets = Groups::count;
  // A match's group depends only on what it tells of its completion, title and notes: looked up
  // by those fields' bits (the places run from -1 to 3).
  const auto kindOf = [](const Match& m) {
    return static_cast<unsigned>(m.titlePlace + 1) | (static_cast<unsigned>(m.notesPlace + 1) << 3) |
           (static_cast<unsigned>(m.done) << 6) | (static_cast<unsigned>(m.hasNotes) << 7);
  };
  std::array<std::uint8_t, 256> bucketOfKind{};
  for (const bool done : {false, true}) {
    for (int title = -1; title < 4; ++title) {
      for (int notes = -1; notes < 4; ++notes) {
        for (const bool hasNotes : {false, true}) {
          const Match m{.titlePlace = static_cast<std::int8_t>(title),
                        .notesPlace = static_cast<std::int8_t>(notes),
                        .done = done,
                        .hasNotes = hasNotes};
          bucketOfKind[kindOf(m)] = static_cast<std::uint8_t>(
              std::clamp(static_cast<int>(std::floor(mostBeforeDate(m) * 2)) - TaskSearchScoreBound::lowestHalf, 0, buckets - 1));
        }
      }
    }
  }
  Groups groups;
  auto& starts = groups.starts;
  const auto bucket = std::make_unique_for_overwrite<std::uint8_t[]>(matches.size());
  for (std::size_t i = 0; i < matches.size(); ++i) {
    bucket[i] = bucketOfKind[kindOf(matches[i])];
    ++starts[bucket[i] + 1U];
  }
  for (int b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
  groups.order.resize(matches.size());
  auto next = starts;
  for (std::size_t i = 0; i < matches.size(); ++i) groups.order[next[bucket[i]]++] = static_cast<std::uint32_t>(i);
  return groups;
}

std::vector<TaskUtils::TaskSearchHit> TaskSearchTable::rank(const std::vector<Match>& matches, const Groups& groups,
                                                            const TaskQueryMatcher& matcher, bool hasQuery,
                                                            std::string_view loweredQuery,
                                                            const TaskUtils::TaskSearchOptions& options,
                                                            const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                                            Platform::Date now, const Platform::Locale& locale,
                                                            bool* readCandidates) const {
  TaskUtils::TaskSearchRanker ranker(options.limit, now, locale);
  rankInto(ranker, matches, groups, matcher, hasQuery, loweredQuery, now, locale, readCandidates);
  return std::move(ranker).hits(projects);
}

void TaskSearchTable::rankInto(TaskUtils::TaskSearchRanker& ranker, const std::vector<Match>& matches,
                               const Groups& groups, const TaskQueryMatcher& matcher, bool hasQuery,
                               std::string_view loweredQuery, Platform::Date now, const Platform::Locale& locale,
                               bool* readCandidates) const {
  const bool keyed = !collation_.empty() && collation_ == locale.identifier();
  const TaskSearchScoreBound mostBeforeDate(hasQuery);
  // The matches are walked from the highest score they may have before their dates are read down,
  // group by group, so that the ranker is soon full of high scores and the walk stops where no
  // later match can be kept: the ranker orders by the task's place last, so the order it is
  // offered them in does not change the hits.
  constexpr int buckets = Groups::count;
  const auto& starts = groups.starts;
  const auto& order = groups.order;
  for (int b = buckets - 1; b >= 0; --b) {
    // Every match of a lower bucket scores below this one's top.
    const double top = b == buckets - 1 ? std::numeric_limits<double>::infinity()
                                        : static_cast<double>(b + TaskSearchScoreBound::lowestHalf + 1) / 2;
    if (!ranker.mayKeep(top)) break;
    for (std::uint32_t k = starts[b]; k < starts[b + 1]; ++k) {
      const Match& m = matches[order[k]];
      if (!ranker.mayKeep(mostBeforeDate(m))) continue;
      const ScoreInputs& inputs = scoreInputs_[m.row];
      const auto relevant = relevantDate(inputs, now);
      // Most matches of a crowded group fall short by their dates alone, before a text is read, and
      // of those tied with the worst kept at their best, most by their titles' keys.
      const double best = mostBeforeDate(m, relevant, now);
      if (!ranker.mayKeep(best)) continue;
      const Row& row = rows_[m.row];
      const auto titleKey = keyed ? std::optional(key(row)) : std::nullopt;
      if (!ranker.mayKeep(best, relevant, m.row, titleKey)) continue;
      std::optional<TaskUtils::TextPlaces> found;
      bool matchedInNotes = m.inNotes;
      if (hasQuery) {
        const int title = m.titlePlace >= 0 ? m.titlePlace : TaskSearchScoreBound::placeIn(lowered(row.title), loweredQuery);
        if (m.notesUnread) {
          // Not kept even with the notes' point: no need to read them.
          const TaskUtils::TextPlaces withNotes{.title = title, .inNotes = true};
          if (!ranker.mayKeep(TaskUtils::scoreTask(withNotes, m.done, relevant, now), relevant, m.row, titleKey)) {
            continue;
          }
          matchedInNotes = holds(matcher, row.notes);
          if (!m.inTitle && readCandidates != nullptr) *readCandidates = true;
          if (!m.inTitle && !matchedInNotes) continue;
        }
        const bool inNotes =
            m.hasNotes && (m.notesPlace >= 0 ? m.notesPlace > 0 : TaskSearchScoreBound::placeIn(lowered(row.notes), loweredQuery) > 0);
        found = TaskUtils::TextPlaces{.title = title, .inNotes = inNotes};
      }
      ranker.offer(*row.task, m.row, TaskUtils::scoreTask(found, m.done, relevant, now), relevant, m.inTitle,
                   matchedInNotes, titleKey);
    }
  }
}

}  // namespace Vorna
