// The chat-completions service's answer body (it comes over the network): any bytes through the
// answer's decoding. A body either decodes or fails with a JSON error; every decoded message,
// written as a request's message, holds no null, and reads back as the same message, alone and
// inside a whole request body, which is the same written whole or piece by piece.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionBody.hpp"
#include "platform/ChatCompletions/ChatCompletionRequest.hpp"
#include "platform/ChatCompletions/ChatCompletionRoot.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"

namespace {

using Vorna::Fuzz::check;

bool holdsNull(const Platform::Json& value) {
  if (value.is_null()) return true;
  if (value.is_object() || value.is_array()) {
    for (const auto& member : value) {
      if (holdsNull(member)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Platform::ChatCompletionRoot root;
  try {
    root = Platform::ChatCompletionRoot::decode(Vorna::Fuzz::text(data, size));
  } catch (const Platform::JsonError&) {
    return 0;
  }
  Platform::ChatCompletionRequest request;
  request.model = "fuzz";
  Platform::ChatCompletionBody pieces(request);
  for (const auto& choice : root.choices) {
    Platform::Json written;
    choice.message.write(written);
    check(!holdsNull(written), "a written message holds no null");
    check(written["content"].is_string(), "a message's content is written as a string");
    check(Platform::ChatMessage::decode(written) == choice.message, "a written message reads back as itself");
    request.messages.push_back(choice.message);
    pieces.append(choice.message);
  }
  std::string body;
  try {
    body = request.body();
  } catch (const Platform::ChatCompletionsEncodingError&) {
    Vorna::Fuzz::broken("a request of decoded messages can be written");
  }
  check(pieces.text() == body, "a body written piece by piece is the whole body");
  const auto parsed = Platform::Json::parse(body);
  check(parsed["messages"].size() == request.messages.size(), "the body carries every message");
  for (std::size_t i = 0; i < request.messages.size(); ++i) {
    check(Platform::ChatMessage::decode(parsed["messages"][i]) == request.messages[i],
          "a message in the body reads back as itself");
  }
  return 0;
}
