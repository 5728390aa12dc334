#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Platform {

// A request body that cannot be written (a number that is not finite); nothing was sent.
class ChatCompletionsEncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The service answered outside 200-299 (or not as HTTP at all: -1). The body is not read, so a
// message the service put there never reaches a log or the user.
class ChatCompletionsStatusError : public std::runtime_error {
 public:
  explicit ChatCompletionsStatusError(int status);
  int status() const { return status_; }

 private:
  int status_;
};

// A 2xx body that does not read as an answer: its size and what was wrong (a key path and a kind,
// never the body's text).
class ChatCompletionsDecodingError : public std::runtime_error {
 public:
  ChatCompletionsDecodingError(std::size_t bodyBytes, int status, const std::string& detail);
  std::size_t bodyBytes() const { return bodyBytes_; }
  int status() const { return status_; }

 private:
  std::size_t bodyBytes_;
  int status_;
};

}  // namespace Platform
