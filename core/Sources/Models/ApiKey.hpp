#pragma once

#include <string>

#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

// A service key as filed in the cloud database: read at run time, never part of the program, and
// never logged. Fixed once made; it offers no comparison.
class ApiKey {
 public:
  ApiKey(std::string id, std::string key) : id_(std::move(id)), key_(std::move(key)) {}

  const std::string& id() const { return id_; }
  const std::string& key() const { return key_; }

  // Keys "id" and "key", both required.
  Platform::Json toJson() const;
  static ApiKey decode(const Platform::Json& json);

 private:
  std::string id_;
  std::string key_;
};

}  // namespace ZelCore
