/*
 * Converts a tool call to and from its JSON form. The arguments pass through as a string in both
 * directions and are not parsed here, so malformed argument text does not make `decode` fail;
 * whoever uses the arguments has to parse them.
 */
#include "platform/ChatCompletions/ToolCall.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {

void ToolCall::write(Json& out) const {
  out = Json::object();
  out["id"] = id;
  out["type"] = type;
  out["function"] = Json{{"name", function.name}, {"arguments", function.arguments}};
}

ToolCall ToolCall::decode(const Json& json) {
  ToolCall call;
  call.id = require<std::string>(json, "id");
  call.type = require<std::string>(json, "type");
  const auto found = json.find("function");
  if (found == json.end()) throw JsonError(JsonError::Kind::missing, "function");
  try {
    call.function.name = require<std::string>(*found, "name");
    call.function.arguments = require<std::string>(*found, "arguments");
  } catch (const JsonError& error) {
    throw error.nestedIn("function");
  }
  return call;
}

}  // namespace Platform
