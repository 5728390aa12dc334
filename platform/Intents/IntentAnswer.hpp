#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// What an intent request gives back, as the running program writes it on one line:
//   "ok " and {"dialog":"…","entities":[{…},…]}   dialog and entities each optional
//   "error " and {"code":"…","description":"…"}
// Each entity is one JSON object, kept here as its compact text so it prints as it came.
struct IntentAnswer {
  // The longest answer line the command reads (the "ok " or "error " included).
  static constexpr std::size_t maximumBytes = 4 * 1024 * 1024;

  struct Failure {
    std::string code;  // the error's case ("projectNotFound"), "usage" or "store"
    std::string description;
    bool operator==(const Failure&) const = default;
  };

  std::optional<std::string> dialog;
  std::vector<std::string> entities;
  std::optional<Failure> failure;  // set: the request failed and the rest is empty

  bool operator==(const IntentAnswer&) const = default;

  static IntentAnswer failed(std::string code, std::string description);

  // The answer line, without its line break. An answer whose line would pass `maximumBytes`
  // becomes a failure that says so.
  std::string line() const;
  // Reads an answer line (without its line break); the error says what is wrong with it.
  static std::expected<IntentAnswer, std::string> parse(std::string_view text);
};

}  // namespace Platform
