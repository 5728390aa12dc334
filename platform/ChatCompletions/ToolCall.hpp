#pragma once

#include <string>

#include "platform/Base/JsonFwd.hpp"

namespace Platform {

// One function call the model asks for; its arguments are JSON text, kept exactly as received.
struct ToolCall {
  struct Function {
    std::string name;
    std::string arguments;
    bool operator==(const Function&) const = default;
  };

  std::string id;
  std::string type;
  Function function;

  bool operator==(const ToolCall&) const = default;

  void write(Json& out) const;
  // Every field is required. Throws JsonError.
  static ToolCall decode(const Json& json);
};

}  // namespace Platform
