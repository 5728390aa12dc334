/*
 * Turns leaf values and collected diff lines into text for the header's templates, which walk
 * containers and fields themselves and call in here at the ends. The number and pointer overloads
 * pass straight to the formatting library, while strings are escaped by hand. For a failure
 * message, diffText first gathers all lines with diff, then passes them to formatDiff, which needs
 * the whole list to align it.
 */
#include "platform/Feature/Describe.hpp"

#include <algorithm>

#include "platform/Base/Format.hpp"

namespace Platform {

// Escapes just these four characters; other bytes, UTF-8 sequences included, pass through
// unchanged.
std::string detail::quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

// An exact overload per type avoids ambiguous conversions and keeps each type's format: 65 prints
// as A from char, as 65 from signed char.
std::string detail::describeNumber(char value) { return fmt::format("{}", value); }
std::string detail::describeNumber(signed char value) { return fmt::format("{}", value); }
std::string detail::describeNumber(unsigned char value) { return fmt::format("{}", value); }
std::string detail::describeNumber(short value) { return fmt::format("{}", value); }
std::string detail::describeNumber(unsigned short value) { return fmt::format("{}", value); }
std::string detail::describeNumber(int value) { return fmt::format("{}", value); }
std::string detail::describeNumber(unsigned value) { return fmt::format("{}", value); }
std::string detail::describeNumber(long value) { return fmt::format("{}", value); }
std::string detail::describeNumber(unsigned long value) { return fmt::format("{}", value); }
std::string detail::describeNumber(long long value) { return fmt::format("{}", value); }
std::string detail::describeNumber(unsigned long long value) { return fmt::format("{}", value); }
std::string detail::describeNumber(float value) { return fmt::format("{}", value); }
std::string detail::describeNumber(double value) { return fmt::format("{}", value); }
std::string detail::describeNumber(long double value) { return fmt::format("{}", value); }
std::string detail::describePointer(const void* value) { return fmt::format("{}", value); }

std::string formatDiff(const DiffLines& lines) {
  std::size_t width = 0;
  for (const DiffLine& line : lines) {
    width = std::max(width, line.path.size());
  }
  std::string out;
  for (const DiffLine& line : lines) {
    const std::string name = line.path.empty() ? std::string("(value)") : line.path;
    // The minimum 7 is the length of "(value)", whose empty path counted as 0 above; a longest
    // path "task.title" gives 10.
    out += fmt::format("    {:<{}}  {}\n", name, std::max<std::size_t>(width, 7), line.text);
  }
  return out;
}

}  // namespace Platform
