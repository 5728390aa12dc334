#pragma once

#include <string>

namespace ZelCore {
struct ProjectSection;
}

namespace Vorna {

// A project's section as the intents offer it.
struct SectionEntity {
  std::string id;
  std::string title;
  std::string projectID;

  bool operator==(const SectionEntity&) const = default;

  static SectionEntity from(const ZelCore::ProjectSection& section);
  // One compact JSON object, the fields in this order.
  std::string jsonLine() const;
};

}  // namespace Vorna
