/*
 * Turns a request into the JSON text that is posted: `body()` has `write()` build a tree, then
 * prints it compactly. Messages and tool schemas write themselves into that tree. A bad schema
 * number therefore fails while the tree is built, and bad text when it is printed.
 */
#include "platform/ChatCompletions/ChatCompletionRequest.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Base/JsonWriter.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"

namespace Platform {

const char* rawValue(ChatCompletionRequest::ToolChoice choice) {
  return choice == ChatCompletionRequest::ToolChoice::none ? "none" : "auto";
}

void ChatCompletionRequest::write(Json& out) const {
  out = Json::object();
  out["model"] = model;
  // Starts as an array rather than a null value, so a request without messages still gives
  // `"messages":[]`, the text ChatCompletionBody searches for when it cuts the request in two.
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
  try {
    return writeJson(json, {.escapeSlashes = true});
  } catch (const JsonError& error) {
    // text that is not UTF-8; the numbers were checked while writing
    throw ChatCompletionsEncodingError(error.what());
  }
}

}  // namespace Platform
