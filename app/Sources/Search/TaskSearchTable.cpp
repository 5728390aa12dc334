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
std::uint64_t bytesIn(std::string_view text) {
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
std::uint64_t pairsIn(std::string_view text) {
  std::uint64_t pairs = 0;
  for (std::size_t at = 1; at < text.size(); ++at) {
    const auto pair = static_cast<std::uint32_t>(static_cast<unsigned char>(text[at - 1])) << 8 |
                      static_cast<unsigned char>(text[at]);
    pairs |= std::uint64_t{1} << ((pair * 0x9E3779B1U) >> 26);
  }
  return pairs;
}

// The score's place of a query in a text that holds it first at `at` (npos: nowhere).
int placeAt(std::size_t at, std::size_t textSize, std::size_t querySize) {
  if (at == std::string_view::npos) return 0;
  if (at > 0) return 1;
  return textSize == querySize ? 3 : 2;
}
// TaskUtils::queryPlaceInLowered by the byte search the matcher uses.
int placeIn(std::string_view lowered, std::string_view loweredQuery) {
  return placeAt(TaskQueryMatcher::find(lowered, loweredQuery), lowered.size(), loweredQuery.size());
}

}  // namespace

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
  facts_.reserve(tasks_.size());
  summaries_.reserve(tasks_.size());
  oneBytes_.reserve(tasks_.size());
  std::size_t index = 0;
  for (const TaskDo& task : tasks_) {
    const double start = stored(task.startDate);
    const double deadline = stored(task.deadline);
    const bool keepsStoredStart = task.projectID == "completed" || task.projectID == "deleted";
    const double from = !std::isnan(start) ? start : (!std::isnan(deadline) ? deadline : stored(task.reminder));
    facts_.push_back(Facts{.date = from,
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
    facts_.back().titleSize = row.title.loweredSize;
    const std::string_view loweredTitle = lowered(row.title);
    loweredTitle.substr(0, Facts::startSize).copy(facts_.back().titleStart.data(), Facts::startSize);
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
    Summary summary{.titleSize = static_cast<std::uint8_t>(std::min<std::uint32_t>(row.title.loweredSize, longTitle)),
                    .done = task.done,
                    .hasNotes = !task.notes.empty(),
                    .titleForm = row.title.form,
                    .notesForm = row.notes.form};
    const std::size_t wasAt = before != nullptr ? static_cast<std::size_t>(before - previous->rows_.data()) : 0;
    const Summary* was = before != nullptr ? &previous->summaries_[wasAt] : nullptr;
    const OneByte* wasOne = before != nullptr ? &previous->oneBytes_[wasAt] : nullptr;
    OneByte one{.titleSize = summary.titleSize,
                .done = summary.done,
                .hasNotes = summary.hasNotes,
                .notesAscii = row.notes.form == Text::Form::ascii};
    if (sameTitle) {
      summary.titleBytes = was->titleBytes;
      summary.titlePairs = was->titlePairs;
      one.titleWhole = wasOne->titleWhole;
      one.titleLowered = wasOne->titleLowered;
      one.titleFirst = wasOne->titleFirst;
      one.titleIsOneByte = wasOne->titleIsOneByte;
    } else {
      const std::string_view title = lowered(row.title);
      summary.titleBytes = bytesOf(row.title);
      summary.titlePairs = pairsOf(row.title);
      one.titleWhole = wholeBytesOf(row.title);
      one.titleLowered = bytesIn(title);
      one.titleFirst = title.empty() ? '\0' : title.front();
      one.titleIsOneByte = title.size() == 1;
    }
    summary.notesBytes = sameNotes ? was->notesBytes : bytesOf(row.notes);
    summary.notesPairs = sameNotes ? was->notesPairs : pairsOf(row.notes);
    one.notesWhole = sameNotes ? wasOne->notesWhole : wholeBytesOf(row.notes);
    oneBytes_.push_back(one);
    summaries_.push_back(summary);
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
  std::size_t held = sizeof(*this) + rows_.capacity() * sizeof(Row) + facts_.capacity() * sizeof(Facts) +
                     summaries_.capacity() * sizeof(Summary) + oneBytes_.capacity() * sizeof(OneByte);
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
std::optional<Platform::Date> TaskSearchTable::relevantDate(const Facts& facts, Platform::Date now) {
  if (facts.passedStartIsNow && facts.date < now.timeIntervalSinceReferenceDate()) return now;
  return date(facts.date);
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
  // is answered by the row's summary alone.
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
      return {placeAt(at, in.size(), ascii->size()), matched};
    }
    return {-1, holds(matcher, text)};
  };
  const bool asciiQuery = isAsciiText(loweredQuery);
  // `mayLeaveNotes`: the row was no candidate of the shorter query, so its notes may stay unread.
  const auto consider = [&](std::uint32_t index, bool mayLeaveNotes, std::vector<Match>& out) {
    if (byBits) {
      const OneByte& one = oneBytes_[index];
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
    const Summary& summary = summaries_[index];
    if (summary.done && !options.includeCompleted) return;
    if (hasQuery && !mayHold(summary.titleBytes, summary.titlePairs) &&
        !mayHold(summary.notesBytes, summary.notesPairs)) {
      return;
    }
    const Row& row = rows_[index];
    if (filtersDates && !TaskUtils::matchesFilters(*row.task, options, now)) return;
    Match found{.row = index, .done = summary.done, .hasNotes = summary.hasNotes, .titleSize = summary.titleSize};
    if (hasQuery) {
      Found title = look(row.title, summary.titleForm, summary.titleBytes, summary.titlePairs);
      // The title's place is worth up to eight points: it is found here, while the title is at
      // hand, so that ranking knows it (an ASCII title holds no query with other bytes).
      if (title.place < 0) {
        title.place = summary.titleForm == Text::Form::ascii && !asciiQuery
                          ? 0
                          : placeIn(lowered(row.title), loweredQuery);
      }
      found.inTitle = title.matched;
      found.titlePlace = static_cast<std::int8_t>(title.place);
      // Notes are most of the text and seldom decide the hits: a match by its title, or a
      // candidate by its notes' bytes, is kept with them unread; ranking reads the few it reaches.
      const bool notesMayHold = summary.hasNotes && mayHold(summary.notesBytes, summary.notesPairs);
      if (title.matched || (notesMayHold && mayLeaveNotes)) {
        found.notesUnread = notesMayHold;
        found.inNotes = false;
        // Notes without the needle's bytes: the lower-cased form is that text too only for ASCII.
        found.notesPlace =
            static_cast<std::int8_t>(!notesMayHold && sameForms && summary.notesForm == Text::Form::ascii ? 0 : -1);
        out.push_back(found);
        return;
      }
      const Found notes = look(row.notes, summary.notesForm, summary.notesBytes, summary.notesPairs);
      if (!notes.matched) return;
      found.inNotes = notes.matched;
      found.notesPlace = static_cast<std::int8_t>(notes.place);
    }
    out.push_back(found);
  };
  // The rows looked at lie apart: what a row's look reads is asked for from memory some rows
  // ahead, its summary and row first, its texts when the row is at hand.
  constexpr std::size_t ahead = 8;
  const auto prefetchText = [&](const Text& text) {
    const Store& store = *stores_[text.store];
    __builtin_prefetch(store.bytes.data() + text.lowered);
    if (text.form == Text::Form::folded) __builtin_prefetch(store.folded.data() + text.folded);
  };
  // The looks of the positions [begin, end) of the rows to look at, in their order.
  const auto scan = [&](std::size_t begin, std::size_t end) {
    std::vector<Match> part;
    if (within != nullptr) {
      part.reserve(end - begin);
      for (std::size_t i = begin; i < end; ++i) {
        if (i + 2 * ahead < end) {
          __builtin_prefetch(&rows_[(*within)[i + 2 * ahead].row]);
          if (byBits) {
            __builtin_prefetch(&oneBytes_[(*within)[i + 2 * ahead].row]);
          } else {
            __builtin_prefetch(&summaries_[(*within)[i + 2 * ahead].row]);
          }
        }
        if (i + ahead < end) {
          const Row& next = rows_[(*within)[i + ahead].row];
          prefetchText(next.title);
          prefetchText(next.notes);
        }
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

namespace {

// The highest score a match may reach before its dates are read: the points of the text, of the
// completion and of the date (4 at most), each part taken from scoreTask once. It counts the text
// places found while matching and the best for the others. Without a date the score does not
// depend on the day.
class ScoreBound {
 public:
  explicit ScoreBound(bool hasQuery)
      : openBase_(TaskUtils::scoreTask(std::nullopt, false, std::nullopt, someDay)),
        doneBase_(TaskUtils::scoreTask(std::nullopt, true, std::nullopt, someDay)) {
    if (!hasQuery) return;
    for (int title = 0; title < 4; ++title) {
      for (const bool inNotes : {false, true}) {
        textPoints_[title][inNotes ? 1 : 0] =
            TaskUtils::scoreTask(TaskUtils::TextPlaces{.title = title, .inNotes = inNotes}, false, std::nullopt,
                                 someDay) -
            openBase_;
      }
    }
  }

  double operator()(const TaskSearchTable::Match& m) const {
    const int title = m.titlePlace >= 0 ? m.titlePlace : 3;
    const bool inNotes = m.hasNotes && (m.notesPlace >= 0 ? m.notesPlace > 0 : true);
    return (m.done ? doneBase_ : openBase_) + textPoints_[title][inNotes ? 1 : 0] + mostDatePoints;
  }
  // The same with the date's points known: the highest score the match may reach before its texts
  // are read again.
  double operator()(const TaskSearchTable::Match& m, std::optional<Platform::Date> relevant, Platform::Date now) const {
    return (*this)(m) - mostDatePoints + TaskUtils::scoreTask(std::nullopt, false, relevant, now) - openBase_;
  }

 private:
  static constexpr double mostDatePoints = 4;
  static constexpr Platform::Date someDay{0};
  double openBase_;
  double doneBase_;
  std::array<std::array<double, 2>, 4> textPoints_{};  // by the title's place and the notes
};

// Groups by halves of a point from this one up; the topmost group holds everything above the others.
constexpr int lowestHalf = -TaskSearchTable::Groups::count / 2;

}  // namespace

TaskSearchTable::Groups TaskSearchTable::group(const std::vector<Match>& matches, bool hasQuery) {
  const ScoreBound mostBeforeDate(hasQuery);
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
              std::clamp(static_cast<int>(std::floor(mostBeforeDate(m) * 2)) - lowestHalf, 0, buckets - 1));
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
  const ScoreBound mostBeforeDate(hasQuery);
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
                                        : static_cast<double>(b + lowestHalf + 1) / 2;
    if (!ranker.mayKeep(top)) break;
    for (std::uint32_t k = starts[b]; k < starts[b + 1]; ++k) {
      const Match& m = matches[order[k]];
      if (!ranker.mayKeep(mostBeforeDate(m))) continue;
      const Facts& facts = facts_[m.row];
      const auto relevant = relevantDate(facts, now);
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
        const int title = m.titlePlace >= 0 ? m.titlePlace : placeIn(lowered(row.title), loweredQuery);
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
            m.hasNotes && (m.notesPlace >= 0 ? m.notesPlace > 0 : placeIn(lowered(row.notes), loweredQuery) > 0);
        found = TaskUtils::TextPlaces{.title = title, .inNotes = inNotes};
      }
      ranker.offer(*row.task, m.row, TaskUtils::scoreTask(found, m.done, relevant, now), relevant, m.inTitle,
                   matchedInNotes, titleKey);
    }
  }
}

TaskSearchTable::TitleStarts TaskSearchTable::titleStarts(const std::vector<Match>& matches) {
  TitleStarts out;
  auto& starts = out.starts;
  for (const Match& m : matches) {
    if (m.titlePlace == 2) ++starts[m.titleSize + 1U];
  }
  for (std::size_t c = 0; c < TitleStarts::classes; ++c) starts[c + 1] += starts[c];
  out.order.resize(starts.back());
  auto next = starts;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (matches[i].titlePlace == 2) out.order[next[matches[i].titleSize]++] = static_cast<std::uint32_t>(i);
  }
  return out;
}

std::optional<std::vector<TaskUtils::TaskSearchHit>> TaskSearchTable::rankNarrowing(
    const std::vector<Match>& wider, const Groups& groups, const TitleStarts& starts, const TaskQueryMatcher& matcher,
    std::string_view loweredQuery, const TaskUtils::TaskSearchOptions& options,
    const Platform::IdentifiedArray<ZelCore::Project>& projects, Platform::Date now, const Platform::Locale& locale,
    std::size_t mostLooked) const {
  TaskUtils::TaskSearchRanker ranker(options.limit, now, locale);
  const bool keyed = !collation_.empty() && collation_ == locale.identifier();
  const ScoreBound mostBeforeDate(true);
  // With the longer query a text's place is at most what it was (a lower-cased text holding the
  // longer holds the shorter at the same byte), and a title shorter than the query holds it nowhere;
  // but a title that starts with the shorter is the longer whole where it is as long.
  const std::size_t querySize = loweredQuery.size();
  const auto mayBeWhole = [&](const Match& m, const Facts& facts) {
    return m.titlePlace == 2 && facts.titleSize == querySize;
  };
  // A title whose first bytes are not the query's does not start with it.
  const std::string_view queryStart = loweredQuery.substr(0, Facts::startSize);
  const auto reachOf = [&](Match m, const Facts& facts, std::optional<Platform::Date> relevant) {
    if (facts.titleSize < querySize) {
      m.titlePlace = 0;
    } else if (m.titlePlace == 2 &&
               std::string_view(facts.titleStart.data(), queryStart.size()) != queryStart) {
      m.titlePlace = 1;
    } else if (mayBeWhole(m, facts)) {
      m.titlePlace = 3;
    }
    return mostBeforeDate(m, relevant, now);
  };
  // A row of `wider` that may still be kept, with the highest score it may reach now that its
  // dates are read, and what the ranker orders it by after the score.
  struct Reaching {
    double best = 0;
    double distance = 0;  // from now, if dated
    std::uint32_t at = 0;  // its place in `wider`
    std::uint32_t row = 0;
    bool dated = false;
    bool titleRead = false;  // whether `best` counts the title's place with the longer query
    std::string_view key;  // the title's key, once its level is ordered
  };
  // Whether `a` comes after `c` in the ranker's order were both to reach their best: the order
  // rows are matched in, so that once the next row could not be kept, no later one could.
  const auto comesAfter = [&](const Reaching& a, const Reaching& c) {
    if (a.best != c.best) return a.best < c.best;
    if (a.dated != c.dated) return c.dated;
    if (a.dated && a.distance != c.distance) return a.distance > c.distance;
    const auto keys = a.key <=> c.key;
    if (keys != 0) return keys > 0;
    return a.row > c.row;
  };
  // The rows that may be kept are sorted by their best scores' halves of a point first, as the
  // groups are, and ordered in full only a half at a time, so that the rows of a crowded group
  // below the hits' scores are never ordered.
  constexpr int levels = Groups::count;
  static_assert(levels <= 64);
  const auto levelOf = [](double best) {
    return std::clamp(static_cast<int>(std::floor(best * 2)) - lowestHalf, 0, levels - 1);
  };
  std::array<std::vector<Reaching>, levels> byLevel;
  std::uint64_t filled = 0;  // the levels holding rows
  const auto consider = [&](std::uint32_t at, bool whole) {
    const Match& m = wider[at];
    const Facts& facts = facts_[m.row];
    if (mayBeWhole(m, facts) != whole) return;
    const auto relevant = relevantDate(facts, now);
    const double best = reachOf(m, facts, relevant);
    if (!ranker.mayKeep(best)) return;
    const int level = levelOf(best);
    byLevel[level].push_back(Reaching{.best = best,
                                      .distance = relevant ? std::abs(relevant->timeIntervalSince(now)) : 0.0,
                                      .at = at,
                                      .row = m.row,
                                      .dated = relevant.has_value()});
    filled |= std::uint64_t{1} << level;
  };
  // The places in `wider` of the rows to consider, read some rows ahead of where they are needed.
  const auto considerAll = [&](std::span<const std::uint32_t> places, bool whole) {
    constexpr std::size_t ahead = 8;
    for (std::size_t k = 0; k < places.size(); ++k) {
      if (k + 2 * ahead < places.size()) __builtin_prefetch(&wider[places[k + 2 * ahead]]);
      if (k + ahead < places.size()) __builtin_prefetch(&facts_[wider[places[k + ahead]].row]);
      consider(places[k], whole);
    }
  };
  // Rows are matched a few at a time, best first, so that the ranker fills with the best and the
  // rest of a crowded group, tied at the top score, is passed over by the titles' order.
  constexpr std::size_t fewest = 32;
  std::size_t looked = 0;
  std::vector<Match> batch;
  // Matches and ranks the rows considered, best first, until no later one could be kept; false
  // once too many were looked at.
  const auto walk = [&] {
    bool passed = false;  // the next row could not be kept, nor can any later one
    for (int level = levels - 1; level >= 0 && !passed; --level) {
      if ((filled & (std::uint64_t{1} << level)) == 0) continue;
      auto& rows = byLevel[level];
      // Every row of a lower level scores below this one's top.
      const double top = level == levels - 1 ? std::numeric_limits<double>::infinity()
                                             : static_cast<double>(level + lowestHalf + 1) / 2;
      passed = !ranker.mayKeep(top);
      auto end = rows.end();
      if (!passed) {
        if (keyed) {
          for (Reaching& r : rows) r.key = key(rows_[r.row]);
        }
        std::make_heap(rows.begin(), end, comesAfter);
      }
      while (end != rows.begin() && !passed) {
        batch.clear();
        const std::size_t few = std::max(fewest, ranker.room());
        while (end != rows.begin() && batch.size() < few) {
          Reaching& next = rows.front();
          if (!next.titleRead) {
            // The title is read when the row comes first: a row the longer query stands lower in
            // takes its place further down, before it is matched.
            Match exact = wider[next.at];
            exact.titlePlace = static_cast<std::int8_t>(placeIn(lowered(rows_[next.row].title), loweredQuery));
            const double best = mostBeforeDate(exact, relevantDate(facts_[next.row], now), now);
            next.titleRead = true;
            if (best < next.best) {
              next.best = best;
              std::pop_heap(rows.begin(), end, comesAfter);
              if (const int lower = levelOf(best); lower != level) {
                --end;
                byLevel[lower].push_back(*end);
                filled |= std::uint64_t{1} << lower;
              } else {
                std::push_heap(rows.begin(), end, comesAfter);
              }
              continue;
            }
          }
          passed = !ranker.mayKeep(next.best, relevantDate(facts_[next.row], now), next.row,
                                   keyed ? std::optional(next.key) : std::nullopt);
          if (passed) break;
          batch.push_back(wider[next.at]);
          std::pop_heap(rows.begin(), end, comesAfter);
          --end;
        }
        if (batch.empty()) break;
        // Rows are matched in their order, as every look goes.
        std::sort(batch.begin(), batch.end(), [](const Match& a, const Match& c) { return a.row < c.row; });
        looked += batch.size();
        if (looked > mostLooked) return false;
        const std::vector<Match> matches = match(matcher, true, loweredQuery, options, now, &batch, true);
        rankInto(ranker, matches, group(matches, true), matcher, true, loweredQuery, now, locale, nullptr);
      }
    }
    for (int level = 0; level < levels; ++level) byLevel[level].clear();
    filled = 0;
    return true;
  };

  // The titles as long as the query first: they may score the most.
  const std::size_t sizeClass = std::min<std::size_t>(querySize, longTitle);
  const std::uint32_t firstAsLong = starts.starts[sizeClass];
  considerAll(std::span(starts.order).subspan(firstAsLong, starts.starts[sizeClass + 1] - firstAsLong), true);
  if (!walk()) return std::nullopt;
  constexpr int buckets = Groups::count;
  for (int b = buckets - 1; b >= 0; --b) {
    // Every row of a lower bucket scores below this one's top with the longer query too.
    const double top = b == buckets - 1 ? std::numeric_limits<double>::infinity()
                                        : static_cast<double>(b + lowestHalf + 1) / 2;
    if (!ranker.mayKeep(top)) break;
    if (groups.starts[b] == groups.starts[b + 1]) continue;
    // The rows of the bucket that may still be kept by their dates. The ranker only grows
    // stricter, so a row passed over here could not be kept later either.
    considerAll(std::span(groups.order).subspan(groups.starts[b], groups.starts[b + 1] - groups.starts[b]), false);
    if (!walk()) return std::nullopt;
  }
  return std::move(ranker).hits(projects);
}

}  // namespace Vorna
