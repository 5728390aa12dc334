#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Platform::Cloud {

// A stored object's metadata as file storage answers it.
struct StorageObject {
  std::string name;  // the full path
  std::string bucket;
  std::string contentType;
  std::int64_t size = 0;
  std::map<std::string, std::string> metadata;  // the custom keys
  std::vector<std::string> downloadTokens;
  std::optional<Date> updated;

  bool operator==(const StorageObject&) const = default;

  // Reads the service's metadata reply ("size" and "generation" are strings, "downloadTokens" a
  // comma-separated list). A reply without a name throws JsonError.
  static StorageObject decode(const Json& json);
};

// One page of a listing: the folders one level down ("users/u1/a/"), the objects' paths, and the
// token of the next page when there is one.
struct StorageListPage {
  std::vector<std::string> prefixes;
  std::vector<std::string> items;
  std::optional<std::string> nextPageToken;

  bool operator==(const StorageListPage&) const = default;

  // Reads a listing reply; unknown keys are ignored, a missing list is empty. A value of the
  // wrong type throws JsonError.
  static StorageListPage decode(const Json& json);
};

}  // namespace Platform::Cloud
