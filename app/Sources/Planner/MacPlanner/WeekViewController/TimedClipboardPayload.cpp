/*
 * Converts lists of event and task ids to JSON text and back. Without tasks the text is a bare
 * array of event ids, otherwise an object with "events" and "tasks". Reading feeds the parser's
 * events to a small state machine that tracks depth, the current member and whether the open list
 * is still all strings, so no document tree is built. Text that does not parse gives an empty
 * payload.
 */
#include "app/Sources/Planner/MacPlanner/WeekViewController/TimedClipboardPayload.hpp"

#include <cstddef>
#include <cstdint>

#include "platform/Base/Json.hpp"

namespace Vorna {

namespace {

// Follows the parser's events and remembers only the two shapes the payload may have.
class PayloadReader final : public nlohmann::json_sax<Platform::Json> {
 public:
  // One bad element empties a top array, so ["a", 1] gives nothing, while in an object the damage
  // stays with its member: {"events": ["a"], "tasks": [1]} still gives the event.
  TimedClipboardPayload result() const {
    if (top_ == Top::array) return arrayValid_ ? TimedClipboardPayload{list_, {}} : TimedClipboardPayload{};
    if (top_ == Top::object) return {events_, tasks_};
    return {};
  }

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool string(string_t& value) override {
    if (depth_ == 0) {
      top_ = Top::other;
    } else if (collecting()) {
      list_.push_back(value);
    } else if (depth_ == 1 && top_ == Top::object) {
      memberValue(false);
    }
    return true;
  }
  bool start_object(std::size_t) override { return open(Top::object); }
  bool key(string_t& value) override {
    // Keys deeper down are ignored, so an "events" inside a nested object cannot replace the real
    // one.
    if (depth_ == 1) member_ = value == "events" ? Member::events : value == "tasks" ? Member::tasks : Member::other;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Top::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // Returning false stops the parser.
    top_ = Top::other;
    return false;
  }

 private:
  enum class Top { none, array, object, other };
  enum class Member { none, events, tasks, other };

  // Whether the strings seen now belong to a list being read: the top array's, or a member's.
  bool collecting() const {
    if (!arrayValid_) return false;
    if (top_ == Top::array) return depth_ == 1;
    return top_ == Top::object && depth_ == 2 && listOpen_;
  }
  // A value that is not a string spoils the list it stands in, or leaves its member empty when it
  // follows the key directly.
  bool scalar() {
    if (depth_ == 0) {
      top_ = Top::other;
    } else if (collecting() || (depth_ == 2 && listOpen_)) {
      arrayValid_ = false;
    } else if (depth_ == 1 && top_ == Top::object) {
      memberValue(false);
    }
    return true;
  }
  // The cases test the depth before it grows, so 0 means the document's own value. For {"events":
  // ["a"]} the object takes the depth to 1, and the array opens a list and takes it to 2, where
  // strings are collected.
  bool open(Top kind) {
    if (depth_ == 0) {
      top_ = kind;
      arrayValid_ = true;
    } else if (top_ == Top::array && depth_ == 1) {
      arrayValid_ = false;
    } else if (top_ == Top::object && depth_ == 1) {
      if (kind == Top::array) {
        listOpen_ = true;
        arrayValid_ = true;
        list_.clear();
      } else {
        // The member is settled as empty at once, so nothing inside the nested object can fill it.
        memberValue(false);
      }
    } else if (top_ == Top::object && depth_ == 2 && listOpen_) {
      arrayValid_ = false;
    }
    ++depth_;
    return true;
  }
  bool close() {
    // Lowered first, so that depth 1 with an open list means the member's own array has ended; an
    // array nested in it only comes back to depth 2.
    --depth_;
    if (top_ == Top::object && depth_ == 1 && listOpen_) {
      listOpen_ = false;
      memberValue(arrayValid_);
    }
    return true;
  }
  // A member's value is complete: the list just read when it was an array of strings, else empty.
  // A repeated member takes its last value, as a document would.
  void memberValue(bool isStringArray) {
    std::vector<std::string> value = isStringArray ? std::move(list_) : std::vector<std::string>{};
    // A moved-from vector has unspecified contents, so it is emptied before the next list.
    list_.clear();
    if (member_ == Member::events) events_ = std::move(value);
    if (member_ == Member::tasks) tasks_ = std::move(value);
    member_ = Member::none;
  }

  Top top_ = Top::none;
  Member member_ = Member::none;
  std::int64_t depth_ = 0;
  bool arrayValid_ = false;
  bool listOpen_ = false;
  std::vector<std::string> list_;
  std::vector<std::string> events_;
  std::vector<std::string> tasks_;
};

}  // namespace

std::optional<std::string> TimedClipboardPayload::write() const {
  if (empty()) return std::nullopt;
  Platform::Json value;
  // Events "a" and "b" alone give ["a","b"]; a lone task "t" gives {"events":[],"tasks":["t"]}.
  if (tasks.empty()) {
    value = events;
  } else {
    value = Platform::Json::object();
    value["events"] = events;
    value["tasks"] = tasks;
  }
  try {
    return value.dump();
  } catch (const Platform::Json::exception&) {
    return std::nullopt;  // an id that is not UTF-8
  }
}

TimedClipboardPayload TimedClipboardPayload::read(std::string_view text) {
  PayloadReader reader;
  // The last argument makes the parse strict: anything but whitespace after the value fails it.
  const bool parsed = Platform::Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json, true);
  // The reader may hold ids from before the error, and these are dropped.
  if (!parsed) return {};
  return reader.result();
}

}  // namespace Vorna
