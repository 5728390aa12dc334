#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Base/JsonFwd.hpp"
#include "platform/ChatCompletions/ChatCompletionRequest.hpp"
#include "platform/ChatCompletions/JSONValue.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// One function the assistant's model may call: its name (the table's key), what it does, the
// short status text the chat shows while it runs, its parameter schema, and the call itself. A
// tool holds no state between calls; one instance serves every call.
class OpenAITool {
 public:
  virtual ~OpenAITool() = default;

  const std::string& name() const { return name_; }
  const std::string& description() const { return description_; }
  const std::string& label() const { return label_; }

  // {"type": "object", "properties": {...}, ...}
  virtual Platform::JSONValue parameters() const = 0;
  // The declaration sent with every request, built on each read.
  Platform::ChatCompletionRequest::Tool definition() const;

  // Runs one call with the model's argument object (empty when the arguments were not an object).
  // Its text goes back to the model; an error reaches it as "tool error: " and the description.
  [[nodiscard]] virtual Platform::Async<std::string> call(Platform::Json arguments) const = 0;

 protected:
  OpenAITool(std::string name, std::string description, std::string label)
      : name_(std::move(name)), description_(std::move(description)), label_(std::move(label)) {}

 private:
  std::string name_;
  std::string description_;
  std::string label_;
};

using OpenAIToolTable = std::unordered_map<std::string, std::shared_ptr<const OpenAITool>>;

}  // namespace Vorna
