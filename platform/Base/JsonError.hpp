#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// A document that does not have the shape a reader expects. The key path says where ("tasks[2].title"),
// the kind says what went wrong.
class JsonError : public std::runtime_error {
 public:
  enum class Kind { missing, null, wrongType, malformed };

  JsonError(Kind kind, std::string key, std::string detail = {});

  Kind kind() const { return kind_; }
  const std::string& key() const { return key_; }
  const std::string& detail() const { return detail_; }

  // The same error seen from an enclosing object: "title" inside "task" becomes "task.title".
  JsonError nestedIn(const std::string& outerKey) const;

 private:
  Kind kind_;
  std::string key_;
  std::string detail_;
};

std::string describe(JsonError::Kind kind);

}  // namespace Platform
