/*
 * Builds the messages for a bad status and an unreadable answer, and keeps the status and body
 * size as numbers so that callers need not parse the text.
 */
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"

#include "platform/Base/Format.hpp"

namespace Platform {

ChatCompletionsStatusError::ChatCompletionsStatusError(int status)
    : std::runtime_error(fmt::format("The chat-completions service answered with status {}.", status)),
      status_(status) {}

ChatCompletionsDecodingError::ChatCompletionsDecodingError(std::size_t bodyBytes, int status, const std::string& detail)
    : std::runtime_error("The chat-completions answer could not be read: " + detail),
      bodyBytes_(bodyBytes),
      status_(status) {}

}  // namespace Platform
