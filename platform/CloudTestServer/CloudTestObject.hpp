#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Platform {

// One stored object of the fake file storage.
struct CloudTestObject {
  std::string bytes;
  std::string contentType;
  std::map<std::string, std::string> metadata;  // the custom keys
  std::vector<std::string> downloadTokens;
  std::int64_t generation = 0;
  Date updated;

  bool operator==(const CloudTestObject&) const = default;
};

}  // namespace Platform
