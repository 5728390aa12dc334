#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// One operation of the command line's `intent` verbs, as the command hands it to the running
// program (one compact JSON line) or runs it itself:
//   {"verb":"add-task","title":"…","notes":"…","project":"…"}   notes and project optional
//   {"verb":"projects"}  {"verb":"sections","ids":["…"]}  {"verb":"task-lists","search":"…"}
//   {"verb":"tasks","ids":["…"]}                                  tasks take no search
// A query takes either ids or a search, never both; no key beyond its own is accepted.
struct IntentRequest {
  enum class Verb { addTask, projects, sections, taskLists, tasks };
  // The longest request line the running program reads.
  static constexpr std::size_t maximumBytes = 64 * 1024;

  Verb verb = Verb::projects;
  std::string title;
  std::optional<std::string> notes;
  std::optional<std::string> project;
  std::vector<std::string> ids;
  std::optional<std::string> search;

  bool operator==(const IntentRequest&) const = default;

  // The compact JSON line (no line break), keys in the order above, absent ones left out.
  std::string line() const;
  // Reads a request line; the error says what is wrong with it. Text over `maximumBytes`, text
  // that is not one JSON object, an unknown verb or key, a value of the wrong type, and a
  // combination the verb does not take are all refused.
  static std::expected<IntentRequest, std::string> parse(std::string_view text);

  static std::string_view verbName(Verb verb);
  static std::optional<Verb> verbNamed(std::string_view name);
};

}  // namespace Platform
