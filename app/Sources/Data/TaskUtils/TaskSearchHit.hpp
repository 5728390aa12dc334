#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/Attachment.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna::TaskUtils {

// One task found by a search, with what the lists and the assistant show of it and its project,
// its score and where the query was found.
struct TaskSearchHit {
  // How dates are written and read in the JSON form: the callers choose (the assistant's tools use
  // ISO 8601 text; the default is the seconds since 2001 of every other document).
  using DateWriter = Platform::Json (*)(Platform::Date);
  using DateReader = Platform::Date (*)(const Platform::Json&, std::string_view key);

  std::string id;
  std::string title;
  std::string notes;
  bool done = false;
  std::optional<std::int64_t> priority;
  std::optional<Platform::Date> startDate;  // the effective start at the moment of the search
  std::optional<Platform::Date> endDate;
  std::optional<Platform::Date> deadline;
  std::optional<Platform::Date> reminder;
  std::string sectionID;
  std::string projectID;
  std::string projectTitle;
  std::string projectIcon;
  std::string projectColor;
  std::vector<std::string> tags;
  std::vector<ZelCore::Attachment> attachments;
  double score = 0;
  bool matchedInTitle = false;
  bool matchedInNotes = false;

  bool operator==(const TaskSearchHit&) const = default;

  // The date a hit is ranked and shown by: its start, else its deadline, else its reminder.
  std::optional<Platform::Date> shownDate() const { return startDate ? startDate : (deadline ? deadline : reminder); }

  // An object with the field names as keys, in field order; absent optionals are left out.
  Platform::Json toJson(DateWriter writeDate = &defaultDateWriter) const;
  // Requires every non-optional key; a missing or null optional is absent. Errors name the key.
  static TaskSearchHit decode(const Platform::Json& json, DateReader readDate = &defaultDateReader);

  static Platform::Json defaultDateWriter(Platform::Date date);
  static Platform::Date defaultDateReader(const Platform::Json& value, std::string_view key);
};

}  // namespace Vorna::TaskUtils
