#pragma once

// What the week grid puts on the clipboard when timed items are copied: ids only, as JSON text.
// With no task it is an array of event ids; with tasks it is {"events": [...], "tasks": [...]}.
// The reader takes either form from any text: it streams the JSON (no document is built, so deep
// or huge input costs no stack and little memory) and keeps only arrays made of strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorna {

struct TimedClipboardPayload {
  std::vector<std::string> events;
  std::vector<std::string> tasks;

  bool empty() const { return events.empty() && tasks.empty(); }
  // The text to put on the clipboard; none when there is no id to write (the clipboard is then
  // left as it is) or the ids cannot be written as JSON.
  std::optional<std::string> write() const;
  // The ids the text names: an array of strings gives event ids; an object gives the string arrays
  // of its "events" and "tasks" members (a member of another kind counts as empty). Any other
  // text, invalid JSON or UTF-8 included, gives an empty payload.
  static TimedClipboardPayload read(std::string_view text);

  bool operator==(const TimedClipboardPayload&) const = default;
};

}  // namespace Vorna
