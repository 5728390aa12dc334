#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Vorna {

// A change refused because the workspace would grow past one of its limits. `what()` is the
// message the user sees, in the user's language.
class WorkspaceLimitError : public std::runtime_error {
 public:
  enum class Case { maxTasksPerProjectReached, maxProjectsPerAreaReached, maxAreasPerUserReached };

  explicit WorkspaceLimitError(Case limitCase);

  Case limitCase() const { return case_; }
  std::int64_t limit() const;
  // The message, e.g. "You can create up to 25 areas.".
  std::string localizedMessage() const { return what(); }

  bool operator==(const WorkspaceLimitError& other) const { return case_ == other.case_; }

 private:
  Case case_;
};

}  // namespace Vorna
