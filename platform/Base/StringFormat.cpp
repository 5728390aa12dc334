/*
 * Expands a printf-style format in one pass from left to right, copying plain text and replacing
 * each specifier with its formatted argument. formatWithArguments parses a specifier into a
 * Specifier, picks the argument by position or by a running counter, and checks its kind before
 * reading it. Integers go through formatInteger, floating-point numbers through a generated fmt
 * pattern, and texts through padded. A mismatch or an unknown specifier ends in fail, which
 * throws, so no partial result is returned.
 */
#include "platform/Base/StringFormat.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>

namespace Platform {

namespace {

// One parsed specifier. An empty width or precision means none was written, which differs from
// zero: "%.0f" drops the fraction, while "%f" gets six digits.
struct Specifier {
  std::optional<std::size_t> position;  // 0-based, from "%n$"
  bool leftAlign = false;
  bool plusSign = false;
  bool spaceSign = false;
  bool zeroPad = false;
  bool alternate = false;
  std::optional<int> width;
  std::optional<int> precision;
  char conversion = 0;
};

// The cases follow the order of the alternatives in FormatArg::Value. Reordering that variant
// means changing these cases and the kinds passed to `expect` as well.
const char* kindName(const FormatArg::Value& value) {
  switch (value.index()) {
    case 0:
      return "a whole number";
    case 1:
      return "a floating-point number";
    default:
      return "a text";
  }
}

[[noreturn]] void fail(std::string_view format, const std::string& why) {
  throw FormatError(fmt::format("format \"{}\": {}", format, why));
}

// Reads digits from `at` and leaves `at` on the first character that is none. With no digits it
// returns 0 and does not move, so "%.f" means precision 0.
int readNumber(std::string_view format, std::size_t& at) {
  long value = 0;
  while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
    value = value * 10 + (format[at] - '0');
    // Checked after each digit, so value never exceeds 1,000,009 and cannot overflow, however long
    // the run of digits.
    if (value > 100000)
      fail(format, "width or precision too large");
    ++at;
  }
  return static_cast<int>(value);
}

std::string padded(std::string body, const Specifier& spec) {
  // Width counts bytes, not characters: "é" in UTF-8 takes two, so a width of 4 adds two blanks. A
  // longer body is never cut.
  const auto width = static_cast<std::size_t>(spec.width.value_or(0));
  if (body.size() >= width)
    return body;
  const std::string fill(width - body.size(), ' ');
  return spec.leftAlign ? body + fill : fill + body;
}

// The fmt spec for everything but integer precision, which fmt does not have.
std::string fmtSpec(const Specifier& spec, char type, bool numeric) {
  std::string out = "{:";
  if (spec.leftAlign) {
    // fmt ignores the zero flag once an alignment is given, so '>' is left out for zero-padded
    // numbers: "%08.3f" becomes "{:08.3f}", "%8.3f" becomes "{:>8.3f}" and "%-8.3f" becomes
    // "{:<8.3f}".
    out += '<';
  } else if (!numeric || !spec.zeroPad) {
    out += '>';
  }
  if (numeric) {
    if (spec.plusSign) {
      out += '+';
    } else if (spec.spaceSign) {
      out += ' ';
    }
    if (spec.alternate)
      out += '#';
    if (spec.zeroPad && !spec.leftAlign)
      out += '0';
  }
  if (spec.width)
    out += std::to_string(*spec.width);
  if (spec.precision)
    out += '.' + std::to_string(*spec.precision);
  if (type != 0)
    out += type;
  out += '}';
  return out;
}

std::string formatInteger(std::string_view format, const Specifier& spec, std::int64_t value) {
  const char c = spec.conversion;
  const bool isSigned = c == 'd' || c == 'i';
  // fmt has no 'u' type; %u is written as 'd' on the value cast to unsigned, so -1 gives
  // 18446744073709551615.
  const char type = isSigned || c == 'u' ? 'd' : c;
  if (!spec.precision) {
    const auto pattern = fmtSpec(spec, type, true);
    if (isSigned)
      return fmt::format(fmt::runtime(pattern), value);
    return fmt::format(fmt::runtime(pattern), static_cast<std::uint64_t>(value));
  }
  // With a precision the digits are zero-padded to that many, and the zero flag is ignored.
  const bool negative = isSigned && value < 0;
  // Negated as unsigned, because the smallest int64 has no positive counterpart: 0 - 2^63 wraps to
  // 2^63, the right magnitude.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
  // As in printf, zero with precision 0 has no digits at all; a sign or padding may still be
  // written.
  std::string digits = magnitude == 0 && *spec.precision == 0
                           ? std::string()
                           : fmt::format(fmt::runtime(std::string("{:") + type + "}"), magnitude);
  if (digits.size() < static_cast<std::size_t>(*spec.precision)) {
    digits.insert(0, static_cast<std::size_t>(*spec.precision) - digits.size(), '0');
  }
  // The prefix goes on after the zero-padding, since precision counts digits only: "%#.4x" of 255
  // goes from "ff" to "00ff" to "0x00ff".
  if (spec.alternate && !digits.empty() && magnitude != 0) {
    if (c == 'x')
      digits.insert(0, "0x");
    if (c == 'X')
      digits.insert(0, "0X");
    // Octal needs just one leading zero, which the precision may already have supplied: for 8,
    // "%#.2o" gives "010" and "%#.4o" stays "0010".
    if (c == 'o' && digits.front() != '0')
      digits.insert(0, "0");
  }
  std::string sign;
  if (negative) {
    sign = "-";
  } else if (isSigned && spec.plusSign) {
    sign = "+";
  } else if (isSigned && spec.spaceSign) {
    sign = " ";
  }
  static_cast<void>(format);
  // The sign joins before padding so that the width includes it: "%8.5d" of -42 becomes "-00042"
  // with two blanks before it.
  return padded(sign + digits, spec);
}

}  // namespace

std::string formatWithArguments(std::string_view format, std::span<const FormatArg> arguments) {
  std::string out;
  out.reserve(format.size() + 16);
  std::size_t nextArgument = 0;
  for (std::size_t at = 0; at < format.size(); ++at) {
    const char c = format[at];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++at >= format.size())
      fail(format, "ends after '%'");
    if (format[at] == '%') {
      out += '%';
      continue;
    }

    Specifier spec;
    // "%2$@": a position, counted from 1.
    {
      // Digits here may be a position or a width, so a probe reads ahead. In "%2$@" it stops at
      // '$' and `at` moves past it; in "%12d" it finds no '$', and `at` stays put for the digits
      // to be read again as flags and width.
      std::size_t probe = at;
      const int number = readNumber(format, probe);
      if (probe > at && probe < format.size() && format[probe] == '$') {
        if (number < 1)
          fail(format, "argument positions count from 1");
        spec.position = static_cast<std::size_t>(number - 1);
        at = probe + 1;
      }
    }
    for (; at < format.size(); ++at) {
      const char flag = format[at];
      if (flag == '-') {
        spec.leftAlign = true;
      } else if (flag == '+') {
        spec.plusSign = true;
      } else if (flag == ' ') {
        spec.spaceSign = true;
      } else if (flag == '0') {
        spec.zeroPad = true;
      } else if (flag == '#') {
        // An apostrophe is accepted and has no effect.
        spec.alternate = true;
      } else if (flag != '\'') {
        break;
      }
    }
    if (at < format.size() && format[at] == '*')
      fail(format, "'*' widths are not supported");
    // A leading 0 cannot occur here, because the flag loop has already taken it as zeroPad.
    if (at < format.size() && format[at] >= '1' && format[at] <= '9')
      spec.width = readNumber(format, at);
    if (at < format.size() && format[at] == '.') {
      ++at;
      if (at < format.size() && format[at] == '*')
        fail(format, "'*' precisions are not supported");
      spec.precision = readNumber(format, at);
    }
    // Length modifiers only say how wide the C argument would be; every whole number here is 64
    // bits wide, every floating-point number a double.
    while (at < format.size() &&
           std::string_view("hlqLzjt").find(format[at]) != std::string_view::npos) {
      ++at;
    }
    if (at >= format.size())
      fail(format, "ends inside a specifier");
    spec.conversion = format[at];

    // A positional specifier leaves the counter alone: in "%2$@ %@" the first takes argument 2 and
    // the second takes argument 1.
    const std::size_t index = spec.position.value_or(nextArgument);
    if (!spec.position)
      ++nextArgument;
    if (index >= arguments.size()) {
      fail(format, fmt::format("needs argument {} for %{}, but {} given", index + 1,
                               spec.conversion, arguments.size()));
    }
    const auto& value = arguments[index].value();
    const auto expect = [&](std::size_t kind, const char* what) {
      if (value.index() != kind) {
        fail(format, fmt::format("argument {} is {}, but %{} needs {}", index + 1, kindName(value),
                                 spec.conversion, what));
      }
    };

    switch (spec.conversion) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        expect(0, "a whole number");
        out += formatInteger(format, spec, std::get<std::int64_t>(value));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        expect(1, "a floating-point number");
        // printf writes six fraction digits unless told otherwise; so must we.
        Specifier withPrecision = spec;
        // %a and %A are left out because without a precision they write as many hexadecimal digits
        // as the value needs.
        if (!withPrecision.precision && spec.conversion != 'a' && spec.conversion != 'A') {
          withPrecision.precision = 6;
        }
        out += fmt::format(fmt::runtime(fmtSpec(withPrecision, spec.conversion, true)),
                           std::get<double>(value));
        break;
      }
      case '@':
      case 's':
        expect(2, "a text");
        if (spec.precision) {
          // A precision cuts the text, never inside a UTF-8 sequence.
          const auto& text = std::get<std::string>(value);
          // For "é" (C3 A9) with precision 1 the cut lands on A9, a continuation byte, and moves
          // back to 0, giving an empty text. A cut at the end of the text needs no such step.
          std::size_t cut = std::min(text.size(), static_cast<std::size_t>(*spec.precision));
          while (cut > 0 && cut < text.size() &&
                 (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
          out += padded(text.substr(0, cut), spec);
        } else {
          out += padded(std::get<std::string>(value), spec);
        }
        break;
      default:
        fail(format, fmt::format("unsupported conversion %{}", spec.conversion));
    }
  }
  return out;
}

}  // namespace Platform
