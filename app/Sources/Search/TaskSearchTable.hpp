#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
}

namespace Vorna {

// One version of the task list prepared for searching as the user types: every title and notes
// text held in the two forms the task search compares, folded (what matches) and lower-cased
// (what scores), once for all keystrokes. Plain ASCII text, whose two forms agree, is held once.
// A table is made off the GUI thread and never changes; searching it gives exactly the hits of
// TaskUtils::searchTasks over the same tasks.
class TaskSearchTable {
 public:
  // A row that passed the filters and matched, and where the text was found.
  struct Match {
    std::uint32_t row = 0;
    bool inTitle = true;
    bool inNotes = true;
    bool operator==(const Match&) const = default;
  };

  // The table of `tasks` for a locale that folds the dotted and dotless i apart (`turkic`) or
  // not. The texts a task shares with the same task in `previous` (a table of an earlier version,
  // made with the same setting) are copied from it rather than folded again.
  TaskSearchTable(Platform::IdentifiedArray<ZelCore::TaskDo> tasks, bool turkic,
                  const TaskSearchTable* previous = nullptr);
  // The rows point into the table's own copy of the tasks.
  TaskSearchTable(const TaskSearchTable&) = delete;
  TaskSearchTable& operator=(const TaskSearchTable&) = delete;

  const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks() const { return tasks_; }
  bool isTurkic() const { return turkic_; }
  std::size_t size() const { return rows_.size(); }
  // The memory the table holds besides the tasks themselves.
  std::size_t bytes() const;
  // How many texts were folded when the table was made (the others came from `previous`).
  std::size_t foldedTexts() const { return foldedTexts_; }

  // The rows that pass the request's done and date filters and hold the matcher's text in their
  // title or notes (every row that passes, without a query), in row order. With `within`, only
  // those rows are looked at: the matches of a query the matcher's text extends.
  std::vector<Match> match(const TaskUtils::TaskQueryMatcher& matcher, bool hasQuery,
                           const TaskUtils::TaskSearchOptions& options, Platform::Date now,
                           const std::vector<Match>* within = nullptr) const;

  // The best hits among the matches, ranked and limited as searchTasks ranks them; `loweredQuery`
  // is the trimmed query in the score's lower-cased form.
  std::vector<TaskUtils::TaskSearchHit> rank(const std::vector<Match>& matches, bool hasQuery,
                                             std::string_view loweredQuery,
                                             const TaskUtils::TaskSearchOptions& options,
                                             const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                             Platform::Date now, const Platform::Locale& locale) const;

 private:
  // One text's two forms: the lower-cased one in bytes_, the folded one in units_ unless the
  // text is ASCII (then the lower-cased bytes are the folded form too).
  struct Text {
    enum class Form : std::uint8_t { ascii, plain, full };  // plain: each character folded alone
    std::uint32_t lowered = 0;
    std::uint32_t loweredSize = 0;
    std::uint32_t folded = 0;
    std::uint32_t foldedSize = 0;
    Form form = Form::ascii;
  };
  struct Row {
    const ZelCore::TaskDo* task = nullptr;
    Text title;
    Text notes;
  };

  Text add(std::string_view text);
  Text copy(const TaskSearchTable& from, const Text& text);
  std::string_view lowered(const Text& text) const { return {bytes_.data() + text.lowered, text.loweredSize}; }
  std::u16string_view folded(const Text& text) const { return {units_.data() + text.folded, text.foldedSize}; }
  bool holds(const TaskUtils::TaskQueryMatcher& matcher, const Text& text) const;

  Platform::IdentifiedArray<ZelCore::TaskDo> tasks_;  // the rows point into this copy
  bool turkic_ = false;
  std::vector<Row> rows_;
  std::string bytes_;
  std::u16string units_;
  std::u16string scratch_;
  std::size_t foldedTexts_ = 0;
};

}  // namespace Vorna
