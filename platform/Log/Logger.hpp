/*
 * Turns a log call into redacted text: each argument is wrapped with its privacy mark, and the
 * formatter at the end decides what of it is shown. The level methods forward to log(), which
 * formats only when the level is enabled and passes the result to write().
 */
#pragma once

// The logger's five levels, with the formatting library: include this where log lines are written
// (LoggerFwd.hpp, which it includes, describes the logger).

#include "platform/Base/Format.hpp"
#include "platform/Log/LoggerFwd.hpp"

// Checks the format string against the wrapped types: for an int argument the placeholder must
// suit LogArg<int>. Reaching it through a nested type keeps Args deduced from the arguments alone.
template <class... Args>
struct Platform::detail::LogFormatFor {
  using type = fmt::format_string<Wrapped<Args>...>;
};

namespace Platform {

template <class... Args>
void Logger::log(LogLevel level, detail::LogFormat<Args...> format, const Args&... args) const {
  // Saves the formatting and hashing, but the caller's argument expressions have already been
  // evaluated.
  if (!isEnabled(level)) {
    return;
  }
  write(level, fmt::format(format, detail::wrap(args)...));
}

template <class... Args>
void Logger::debug(detail::LogFormat<Args...> format, const Args&... args) const {
  log(LogLevel::debug, format, args...);
}

template <class... Args>
void Logger::info(detail::LogFormat<Args...> format, const Args&... args) const {
  log(LogLevel::info, format, args...);
}

template <class... Args>
void Logger::notice(detail::LogFormat<Args...> format, const Args&... args) const {
  log(LogLevel::notice, format, args...);
}

template <class... Args>
void Logger::error(detail::LogFormat<Args...> format, const Args&... args) const {
  log(LogLevel::error, format, args...);
}

template <class... Args>
void Logger::fault(detail::LogFormat<Args...> format, const Args&... args) const {
  log(LogLevel::fault, format, args...);
}

}  // namespace Platform

// Inherits parsing from T's formatter, so a spec such as {:.2f} is accepted and shapes public
// values.
template <class T, class Char>
struct fmt::formatter<Platform::LogArg<T>, Char> : fmt::formatter<T, Char> {
  template <class FormatContext>
  auto format(const Platform::LogArg<T>& arg, FormatContext& context) const {
    switch (arg.privacy) {
      case Platform::LogPrivacy::publicValue:
        return fmt::formatter<T, Char>::format(arg.value, context);
      case Platform::LogPrivacy::privateHash:
        // Hashes the plain "{}" text and ignores the spec, so equal values match whatever their
        // placeholders say.
        return fmt::format_to(context.out(), "<mask.hash: '{}'>",
                              Platform::detail::maskHash(fmt::format("{}", arg.value)));
      // Leaves the switch for the redacted text, which is also the result for a mark outside the
      // enum.
      case Platform::LogPrivacy::privateValue:
        break;
    }
    return fmt::format_to(context.out(), "<private>");
  }
};
