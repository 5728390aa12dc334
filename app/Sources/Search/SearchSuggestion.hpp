#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Search/HighlightedText.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

// One hit of the search bar, a task or an event: what its row shows (kind, done, date, source,
// highlighted title and snippet) and what orders it (score, title). Identified by `id`, the task's
// id or the event's key in "allEvents".
struct SearchSuggestion {
  enum class Kind { task, event };

  std::string id;
  Kind kind = Kind::task;
  std::optional<ZelCore::Event> event;  // the whole event found, for an event
  std::string title;
  std::optional<std::string> notes;
  std::optional<Platform::Date> date;  // an event's start; a task's start, else deadline, else reminder
  bool isDone = false;
  double score = 0;
  std::string sourceId;    // the task's project, the event's calendar
  std::string sourceName;  // that project's or calendar's title
  std::string sourceIconSystemName;
  std::string sourceColorHex;
  HighlightedText highlightedTitle;
  std::optional<HighlightedText> highlightedSnippet;

  bool operator==(const SearchSuggestion&) const = default;
  VORNA_FIELDS(SearchSuggestion, id, kind, event, title, notes, date, isDone, score, sourceId, sourceName,
               sourceIconSystemName, sourceColorHex, highlightedTitle, highlightedSnippet)
};

std::string_view rawValue(SearchSuggestion::Kind kind);

}  // namespace Vorna
