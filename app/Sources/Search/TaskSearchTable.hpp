#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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

namespace Vorna::TaskUtils {
class TaskQueryMatcher;
class TaskSearchRanker;
}

namespace Vorna {

// One version of the task list prepared for searching as the user types: every title and notes
// text held in the two forms the task search compares, folded (what matches) and lower-cased
// (what scores), once for all keystrokes. Plain ASCII text, whose two forms agree, is held once.
// A table is made off the GUI thread and never changes; searching it gives exactly the hits of
// TaskUtils::searchTasks over the same tasks.
class TaskSearchTable {
 public:
  // A row that passed the filters and matched, where the text was found, the places the score
  // counts (-1: not known yet; the title's is known with a query), and what else of the task the
  // score reads besides its dates. The notes of a match may be left unread (`notesUnread`: whether
  // and where they hold the query is not known), for ranking to read should it reach the match; a
  // match whose title does not hold the query and whose notes are unread is only a candidate.
  // Also the length of the title's lower-cased form, up to `longTitle` (which stands for every
  // length from it up).
  static constexpr std::uint8_t longTitle = 255;
  struct Match {
    std::uint32_t row = 0;
    bool inTitle = true;
    bool inNotes = true;
    std::int8_t titlePlace = -1;
    std::int8_t notesPlace = -1;
    bool done = false;
    bool hasNotes = false;
    bool notesUnread = false;
    std::uint8_t titleSize = 0;
    bool isCandidate() const { return notesUnread && !inTitle; }
    bool operator==(const Match&) const = default;
  };

  // The table of `tasks` for a locale that folds the dotted and dotless i apart (`turkic`) or
  // not. The texts a task shares with the same task in `previous` (a table of an earlier version,
  // made with the same setting) are copied from it rather than folded again. With `collation`,
  // each title's sort key in that locale is made once too, so that ranking in it orders tied hits
  // by their keys instead of comparing titles.
  TaskSearchTable(Platform::IdentifiedArray<ZelCore::TaskDo> tasks, bool turkic,
                  const TaskSearchTable* previous = nullptr, const Platform::Locale* collation = nullptr);
  // The rows point into the table's own copy of the tasks.
  TaskSearchTable(const TaskSearchTable&) = delete;
  TaskSearchTable& operator=(const TaskSearchTable&) = delete;

  const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks() const { return tasks_; }
  bool isTurkic() const { return turkic_; }
  // The identifier of the locale the titles' sort keys were made in, empty without keys.
  const std::string& collation() const { return collation_; }
  std::size_t size() const { return rows_.size(); }
  // The memory the table holds besides the tasks themselves.
  std::size_t bytes() const;
  // How many texts were folded when the table was made (the others came from `previous`).
  std::size_t foldedTexts() const { return foldedTexts_; }

  // The rows that pass the request's done and date filters and hold the matcher's text in their
  // title or notes (every row that passes, without a query), in row order. With `within`, only
  // those rows are looked at: the matches of a query the matcher's text extends. Notes are left
  // unread where the title holds the text, and, when looking `within`, where the notes may hold it
  // unless the row was itself a candidate there and `carryCandidates` is false: once ranking had
  // to read candidates, the next keystroke reads them all, so that narrowing still narrows.
  // `loweredQuery` is the trimmed query in the score's lower-cased form.
  std::vector<Match> match(const TaskUtils::TaskQueryMatcher& matcher, bool hasQuery, std::string_view loweredQuery,
                           const TaskUtils::TaskSearchOptions& options, Platform::Date now,
                           const std::vector<Match>* within = nullptr, bool carryCandidates = false) const;

  // Matches sorted into groups by the highest score each may reach before its dates are read, by
  // halves of a point, the highest group last: what ranking walks. The groups of a set of matches
  // depend on nothing else of a search, so a set ranked again (the user deleting back to a shorter
  // query) keeps them.
  struct Groups {
    static constexpr int count = 64;
    std::vector<std::uint32_t> order;  // places in the matches, group by group
    std::array<std::uint32_t, count + 1> starts{};  // where each group begins in `order`
  };
  // The groups of the matches of a search with a query or without.
  static Groups group(const std::vector<Match>& matches, bool hasQuery);

  // The best hits among the matches, ranked and limited as searchTasks ranks them; `loweredQuery`
  // is the trimmed query in the score's lower-cased form, `matcher` the query's matcher, which
  // reads the notes match left unread. `groups` are the matches' groups. `readCandidates`, if
  // given, is set when ranking read the notes of a candidate.
  std::vector<TaskUtils::TaskSearchHit> rank(const std::vector<Match>& matches, const Groups& groups,
                                             const TaskUtils::TaskQueryMatcher& matcher, bool hasQuery,
                                             std::string_view loweredQuery,
                                             const TaskUtils::TaskSearchOptions& options,
                                             const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                             Platform::Date now, const Platform::Locale& locale,
                                             bool* readCandidates = nullptr) const;
  // The matches whose title starts with the query, by the length of the title's lower-cased form:
  // the only ones whose whole title a longer query that extends the query may be.
  struct TitleStarts {
    static constexpr std::size_t classes = std::size_t{longTitle} + 1;
    std::vector<std::uint32_t> order;  // places in the matches, length by length
    std::array<std::uint32_t, classes + 1> starts{};  // where each length begins in `order`
  };
  static TitleStarts titleStarts(const std::vector<Match>& matches);

  // The hits of a query that extends the one `wider` are the matches of, at a character boundary,
  // with its score's lower-cased form extending that one's too: the same as ranking the query's
  // matches among `wider`, without looking at every one of them. `groups` are the groups of
  // `wider` and `starts` its title starts. The rows whose title may be the longer query whole are
  // walked first, then the groups from the highest score down, and only the rows that could still
  // be kept are matched, best first, until no later one could be. Gives nothing once more than
  // `mostLooked` rows would have to be matched.
  std::optional<std::vector<TaskUtils::TaskSearchHit>> rankNarrowing(
      const std::vector<Match>& wider, const Groups& groups, const TitleStarts& starts,
      const TaskUtils::TaskQueryMatcher& matcher, std::string_view loweredQuery,
      const TaskUtils::TaskSearchOptions& options, const Platform::IdentifiedArray<ZelCore::Project>& projects,
      Platform::Date now, const Platform::Locale& locale, std::size_t mostLooked) const;

  // The same, grouping the matches first.
  std::vector<TaskUtils::TaskSearchHit> rank(const std::vector<Match>& matches,
                                             const TaskUtils::TaskQueryMatcher& matcher, bool hasQuery,
                                             std::string_view loweredQuery,
                                             const TaskUtils::TaskSearchOptions& options,
                                             const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                             Platform::Date now, const Platform::Locale& locale) const {
    return rank(matches, group(matches, hasQuery), matcher, hasQuery, loweredQuery, options, projects, now, locale);
  }

 private:
  // Where texts are held: the lower-cased forms, the folded ones, and the joins of the texts
  // folded with the full character rules. A table shares the stores of the one it was made from
  // and adds one of its own for the texts that changed.
  struct Store {
    std::string bytes;
    std::string folded;
    std::vector<std::uint32_t> joins;
    std::string keys;  // the titles' sort keys
    std::size_t size() const {
      return bytes.size() + folded.size() + joins.size() * sizeof(std::uint32_t) + keys.size();
    }
  };
  // One text's two forms, in one store, as UTF-8: the lower-cased one in its bytes, the folded
  // one apart unless the text is ASCII (then the lower-cased bytes are the folded form too), with
  // the places inside the folded form that begin no character.
  struct Text {
    enum class Form : std::uint8_t { ascii, folded };
    std::uint32_t lowered = 0;
    std::uint32_t loweredSize = 0;
    std::uint32_t folded = 0;
    std::uint32_t foldedSize = 0;
    std::uint32_t joins = 0;
    std::uint32_t joinCount = 0;
    std::uint8_t store = 0;
    Form form = Form::ascii;
  };
  // A task's texts, and its title's sort key.
  struct Row {
    const ZelCore::TaskDo* task = nullptr;
    Text title;
    Text notes;
    std::uint32_t key = 0;
    std::uint32_t keySize = 0;
    std::uint8_t keyStore = 0;
  };
  // What the score reads of a task besides its texts, apart from them so that ranking many matches
  // reads little: the date relevantDate starts from (the start, else the deadline, else the
  // reminder; NaN: none), and whether it is a start that counts as now once passed (one without a
  // time, outside the completed and deleted lists). Also the length of the title's lower-cased
  // form, which tells whether the title may be a query whole, and its first bytes (zeros past its
  // end), which tell most titles that do not start with a query.
  struct ScoreInputs {
    static constexpr std::size_t startSize = 3;
    double date = 0;
    std::uint32_t titleSize = 0;
    std::array<char, startSize> titleStart{};
    bool passedStartIsNow = false;
  };
  static_assert(sizeof(ScoreInputs) == 16);
  // What a scan reads of a row before its texts: the bytes of each text's searched form as a set,
  // and the pairs of bytes that stand next to each other there as another (see TaskSearchTable.cpp).
  // Also whether the task is done and has notes, and the texts' forms.
  struct Prefilter {
    std::uint64_t titleBytes = 0;
    std::uint64_t notesBytes = 0;
    std::uint64_t titlePairs = 0;
    std::uint64_t notesPairs = 0;
    std::uint8_t titleSize = 0;  // as a match holds it
    bool done = false;
    bool hasNotes = false;
    Text::Form titleForm = Text::Form::ascii;
    Text::Form notesForm = Text::Form::ascii;
  };
  // What a scan for a one-byte query with a bit of its own reads of a row, apart from the prefilter
  // so that such a scan, the first key typed, reads half as much: of the bytes with a bit of their
  // own, the ones that stand in each text's searched form as whole characters, and the ones of the
  // title's lower-cased form; the title's first lower-cased byte and whether it is all of it; and
  // what a match holds of the task.
  struct FirstKeyPrefilter {
    std::uint64_t titleWhole = 0;
    std::uint64_t notesWhole = 0;
    std::uint64_t titleLowered = 0;
    char titleFirst = 0;
    bool titleIsOneByte = false;
    std::uint8_t titleSize = 0;
    bool done = false;
    bool hasNotes = false;
    bool notesAscii = true;
  };
  // Where the query stands in a text: the place the score counts (-1 unknown), and a match.
  struct Found {
    int place = -1;
    bool matched = false;
  };

  Text add(std::string_view text);
  Text copy(const TaskSearchTable& from, const Text& text);
  Text keep(const TaskSearchTable& from, const Text& text);
  std::string_view lowered(const Text& t) const { return {stores_[t.store]->bytes.data() + t.lowered, t.loweredSize}; }
  std::string_view folded(const Text& t) const { return {stores_[t.store]->folded.data() + t.folded, t.foldedSize}; }
  std::span<const std::uint32_t> joins(const Text& t) const { return {stores_[t.store]->joins.data() + t.joins, t.joinCount}; }
  std::string_view key(const Row& r) const { return {stores_[r.keyStore]->keys.data() + r.key, r.keySize}; }
  std::size_t sizeOf(const Text& t) const { return t.loweredSize + t.foldedSize + t.joinCount * sizeof(std::uint32_t); }
  bool holds(const TaskUtils::TaskQueryMatcher& matcher, const Text& text) const;
  // The sets a prefilter holds of a text: of its bytes, and of the pairs of bytes side by side.
  static std::uint64_t bytesIn(std::string_view text);
  static std::uint64_t pairsIn(std::string_view text);
  std::uint64_t bytesOf(const Text& text) const;
  std::uint64_t pairsOf(const Text& text) const;
  std::uint64_t wholeBytesOf(const Text& text) const;
  static std::optional<Platform::Date> relevantDate(const ScoreInputs& inputs, Platform::Date now);
  // Offers the best of the matches to `ranker` as rank does.
  void rankInto(TaskUtils::TaskSearchRanker& ranker, const std::vector<Match>& matches, const Groups& groups,
                const TaskUtils::TaskQueryMatcher& matcher, bool hasQuery, std::string_view loweredQuery,
                Platform::Date now, const Platform::Locale& locale, bool* readCandidates) const;

  Platform::IdentifiedArray<ZelCore::TaskDo> tasks_;  // the rows point into this copy
  bool turkic_ = false;
  std::string collation_;
  std::vector<Row> rows_;
  std::vector<ScoreInputs> scoreInputs_;  // one per row
  std::vector<Prefilter> prefilters_;  // one per row
  std::vector<FirstKeyPrefilter> firstKeyPrefilters_;  // one per row
  std::vector<std::shared_ptr<const Store>> stores_;
  Store* own_ = nullptr;  // the last store, filled while the table is made
  std::size_t liveBytes_ = 0;  // what the rows' texts take of the stores
  std::string scratch_;
  std::size_t foldedTexts_ = 0;
};

}  // namespace Vorna
