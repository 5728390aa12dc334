#pragma once

#include <optional>
#include <string>

namespace Vorna {

// A task as the intents offer it, with the names of its project and section when they are known.
struct TaskEntity {
  std::string id;
  std::string title;
  std::optional<std::string> projectName;
  std::optional<std::string> sectionName;

  bool operator==(const TaskEntity&) const = default;

  // The section's name, then the project's unless it is the same, joined by " · "; none when
  // neither is known.
  std::optional<std::string> subtitleText() const;
  // One compact JSON object: the fields in this order (absent ones left out), then "subtitle"
  // when there is one.
  std::string jsonLine() const;
};

}  // namespace Vorna
