#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZelCore {

// The RRULE lines of an event, or none, as a value that reads like an optional list. Every
// occurrence of a series carries the series' lines, so copies share one immutable list instead of
// each holding its own; a change assigns a new list.
class RecurrenceLines {
 public:
  using Lines = std::vector<std::string>;

  RecurrenceLines() = default;
  RecurrenceLines(std::nullopt_t) {}  // NOLINT: implicit by design
  RecurrenceLines(Lines lines)  // NOLINT: implicit by design
      : lines_(std::make_shared<const Lines>(std::move(lines))) {}
  RecurrenceLines(std::optional<Lines> lines)  // NOLINT: implicit by design
      : lines_(lines ? std::make_shared<const Lines>(std::move(*lines)) : nullptr) {}

  bool has_value() const { return lines_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const Lines& operator*() const { return *lines_; }
  const Lines* operator->() const { return lines_.get(); }
  // The lines; std::bad_optional_access without them, as an empty optional would.
  const Lines& value() const {
    if (!lines_) throw std::bad_optional_access();
    return *lines_;
  }
  Lines value_or(Lines fallback) const { return lines_ ? *lines_ : std::move(fallback); }
  void reset() { lines_.reset(); }

  // The same as an optional list (a copy of the lines).
  operator std::optional<Lines>() const {  // NOLINT: implicit by design
    return lines_ ? std::optional<Lines>(*lines_) : std::nullopt;
  }

  friend bool operator==(const RecurrenceLines& a, const RecurrenceLines& b) {
    return a.lines_ == b.lines_ || (a.lines_ && b.lines_ && *a.lines_ == *b.lines_);
  }
  // Against the plain forms as an optional compares, none equal to none; without these the
  // optional's own comparison with a value would be chosen and find none unequal to none.
  friend bool operator==(const RecurrenceLines& a, const std::optional<Lines>& b) {
    return a.lines_ ? b && *a.lines_ == *b : !b;
  }
  friend bool operator==(const RecurrenceLines& a, std::nullopt_t) { return !a.lines_; }
  friend bool operator==(const RecurrenceLines& a, const Lines& b) { return a.lines_ && *a.lines_ == b; }

 private:
  std::shared_ptr<const Lines> lines_;
};

}  // namespace ZelCore
