#pragma once

#include <string>

namespace ZelCore {
struct Project;
}

namespace Vorna {

// A project as the intents offer it.
struct ProjectEntity {
  std::string id;
  std::string title;
  std::string colorHex;
  std::string icon;

  bool operator==(const ProjectEntity&) const = default;

  static ProjectEntity from(const ZelCore::Project& project);
  // One compact JSON object, the fields in this order.
  std::string jsonLine() const;
};

}  // namespace Vorna
