#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Platform {

// A format that does not fit its arguments: a missing argument, one of the wrong kind, or a
// specifier this formatter does not know. Never a read of garbage.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One argument of a printf-style format: a whole number (for %d, %ld, %lld, %u, %x ...), a double
// (for %f, %lf, %.1f, %e, %g ...) or a text (for %@ and %s).
class FormatArg {
 public:
  using Value = std::variant<std::int64_t, double, std::string>;

  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value)
      : value_(static_cast<std::int64_t>(value)) {}  // NOLINT: implicit by design
  template <std::floating_point T>
  FormatArg(T value) : value_(static_cast<double>(value)) {}         // NOLINT
  FormatArg(std::string value) : value_(std::move(value)) {}         // NOLINT
  FormatArg(std::string_view value) : value_(std::string(value)) {}  // NOLINT
  FormatArg(const char* value) : value_(std::string(value)) {}       // NOLINT

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// printf-style formatting with checked arguments: %d %i %u %x %X %o with the length modifiers
// h, hh, l, ll, q, z, j, t; %f %F %e %E %g %G %a %A (with or without l); %@ and %s; %%; flags
// "-+ 0#", width and precision given as digits; positional arguments ("%1$@", "%2$lld").
// Numbers are written with "." as decimal mark whatever the C locale. Unused arguments are allowed.
std::string formatWithArguments(std::string_view format, std::span<const FormatArg> arguments);

template <class... Args>
std::string stringWithFormat(std::string_view format, Args&&... arguments) {
  const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(std::forward<Args>(arguments))...};
  return formatWithArguments(format, packed);
}

}  // namespace Platform
