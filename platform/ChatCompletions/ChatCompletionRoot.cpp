/*
 * Reads an answer from the outside in: the text is parsed, "choices" is checked, and each choice
 * hands its message to ChatMessage. A JsonError gains the name of the enclosing level on its way
 * out, so it ends up with a path to the bad value.
 */
#include "platform/ChatCompletions/ChatCompletionRoot.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {

ChatCompletionResponse ChatCompletionResponse::decode(const Json& json) {
  ChatCompletionResponse response;
  response.index = require<std::int64_t>(json, "index");
  const auto message = json.find("message");
  if (message == json.end()) throw JsonError(JsonError::Kind::missing, "message");
  try {
    response.message = ChatMessage::decode(*message);
  } catch (const JsonError& error) {
    throw error.nestedIn("message");
  }
  return response;
}

ChatCompletionRoot ChatCompletionRoot::decode(const Json& json) {
  requireObject(json);
  const auto choices = json.find("choices");
  if (choices == json.end()) throw JsonError(JsonError::Kind::missing, "choices");
  if (!choices->is_array()) throw JsonError(JsonError::Kind::wrongType, "choices", "an array");
  ChatCompletionRoot root;
  root.choices.reserve(choices->size());
  for (std::size_t index = 0; index < choices->size(); ++index) {
    try {
      root.choices.push_back(ChatCompletionResponse::decode((*choices)[index]));
    } catch (const JsonError& error) {
      // One bad choice fails the whole answer. A second choice whose message lacks its role is
      // reported as "role", nested in "message", nested in "choices[1]".
      throw error.nestedIn("choices[" + std::to_string(index) + "]");
    }
  }
  return root;
}

ChatCompletionRoot ChatCompletionRoot::decode(std::string_view body) { return decode(parseJson(body)); }

}  // namespace Platform
