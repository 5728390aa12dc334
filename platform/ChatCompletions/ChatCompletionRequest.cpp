#include "platform/ChatCompletions/ChatCompletionRequest.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {

const char* rawValue(ChatCompletionRequest::ToolChoice choice) {
  return choice == ChatCompletionRequest::ToolChoice::none ? "none" : "auto";
}

void ChatCompletionRequest::write(Json& out) const {
  out = Json::object();
  out["model"] = model;
  Json written = Json::array();
  for (const auto& message : messages) {
    Json one;
    message.write(one);
    written.push_back(std::move(one));
  }
  out["messages"] = std::move(written);
  out["tool_choice"] = rawValue(toolChoice);
  Json declared = Json::array();
  for (const auto& tool : tools) {
    Json parameters;
    tool.function.parameters.write(parameters);
    Json function = Json::object();
    function["name"] = tool.function.name;
    function["description"] = tool.function.description;
    function["parameters"] = std::move(parameters);
    declared.push_back(Json{{"type", tool.type}, {"function", std::move(function)}});
  }
  out["tools"] = std::move(declared);
}

std::string ChatCompletionRequest::body() const {
  Json json;
  write(json);
  // A "/" can only stand inside a string of the compact text, where "\/" is the same character.
  const std::string compact = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string escaped;
  escaped.reserve(compact.size() + compact.size() / 32);
  for (const char c : compact) {
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace Platform
