#pragma once

// Logging for every component, in the manner of the system's unified log.
//
// Make one logger per component, named after it, and log through its five levels:
//
//   const Platform::Logger logger("TaskDatabase");             // subsystem "com.kobrant"
//   logger.info("Fetched {} events for {}", Platform::pub(count), Platform::priv(calendarName));
//   logger.error("Error updating project: {}", Platform::priv(error.what()));
//   logger.notice("Account {} signed in", Platform::privHash(email));   // the "default" level
//   auto interval = logger.beginInterval("eventCache.archive.read");   // duration logged at debug
//
// Messages are fmt format strings checked at compile time. Every argument carries a privacy mark:
// `pub(x)` is written as it is, `priv(x)` is written as "<private>", and `privHash(x)` is written as
// "<mask.hash: '…'>", a salted digest that lets equal values be matched within one run without
// revealing them. An argument without a mark is public when it is a number, a bool or an enum and
// private otherwise, as in the unified log. Private values never reach any output: the log files
// in Platform::AppPaths::logDirectory() ("vorna.log", rotated) and stderr both get the redacted
// text. Entries below the minimum level (default info; VORNA_LOG_LEVEL=debug|info|default|error|
// fault, or setMinimumLogLevel) are not even formatted. Tests can watch what is logged with
// LogRecorder (platform/Log/LogRecorder.hpp), which sees every level.
//
// This header holds the logger as a type (for members and parameters) without the formatting
// library; a file that writes log lines includes Logger.hpp, which defines the five levels.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>


namespace Platform {

namespace detail {
// The checked format string of a log line with these arguments; Logger.hpp defines it.
template <class... Args>
struct LogFormatFor;
template <class... Args>
using LogFormat = typename LogFormatFor<Args...>::type;
}  // namespace detail

// The unified log's five levels, lowest first. `notice` is the level the unified log calls
// "default".
enum class LogLevel : std::uint8_t { debug, info, notice, error, fault };

// "debug", "info", "default", "error", "fault".
std::string_view logLevelName(LogLevel level);

enum class LogPrivacy : std::uint8_t { publicValue, privateValue, privateHash };

// One marked argument. It refers to the caller's value for the duration of the logging call only.
template <class T>
struct LogArg {
  const T& value;
  LogPrivacy privacy;
};

// C strings are held as views, so literals and char pointers format like std::string.
template <>
struct LogArg<std::string_view> {
  std::string_view value;
  LogPrivacy privacy;
};

namespace detail {

template <class T>
struct IsLogArg : std::false_type {};
template <class T>
struct IsLogArg<LogArg<T>> : std::true_type {};

template <class T>
using LogValueType =
    std::conditional_t<std::is_convertible_v<std::remove_cvref_t<T>, const char*> &&
                           !std::is_null_pointer_v<std::remove_cvref_t<T>>,
                       std::string_view, std::remove_cvref_t<T>>;

template <class T>
constexpr bool isPublicByDefault = std::is_arithmetic_v<std::remove_cvref_t<T>> ||
                                   std::is_enum_v<std::remove_cvref_t<T>>;

template <class T>
LogArg<LogValueType<T>> mark(const T& value, LogPrivacy privacy) {
  if constexpr (std::is_same_v<LogValueType<T>, std::string_view> &&
                !std::is_same_v<std::remove_cvref_t<T>, std::string_view>) {
    return {std::string_view(value), privacy};
  } else {
    return {value, privacy};
  }
}

// The type a logging call's argument is formatted as.
template <class T>
using Wrapped = std::conditional_t<IsLogArg<std::remove_cvref_t<T>>::value, std::remove_cvref_t<T>,
                                   LogArg<LogValueType<T>>>;

template <class T>
Wrapped<T> wrap(const T& value) {
  if constexpr (IsLogArg<std::remove_cvref_t<T>>::value) {
    return value;
  } else {
    return mark(value, isPublicByDefault<T> ? LogPrivacy::publicValue : LogPrivacy::privateValue);
  }
}

// The salted digest shown for privHash arguments (the salt is random per process).
std::string maskHash(std::string_view text);

}  // namespace detail

template <class T>
auto pub(const T& value) {
  return detail::mark(value, LogPrivacy::publicValue);
}
template <class T>
auto priv(const T& value) {
  return detail::mark(value, LogPrivacy::privateValue);
}
template <class T>
auto privHash(const T& value) {
  return detail::mark(value, LogPrivacy::privateHash);
}

class Logger;

// A measured interval with a dotted name ("dayTasks.sections.build"). Its duration is logged at
// debug level when it ends: on end() or, failing that, when it is destroyed. Moving hands the
// interval on; it ends once.
class SignpostInterval {
 public:
  SignpostInterval(SignpostInterval&& other) noexcept;
  SignpostInterval& operator=(SignpostInterval&& other) noexcept;
  SignpostInterval(const SignpostInterval&) = delete;
  SignpostInterval& operator=(const SignpostInterval&) = delete;
  ~SignpostInterval();

  void end();
  const std::string& name() const { return name_; }

 private:
  friend class Logger;
  SignpostInterval(std::string category, std::string name);

  std::string category_;
  std::string name_;
  std::chrono::steady_clock::time_point start_;
  bool active_ = true;
};

class Logger {
 public:
  // Every logger writes under this subsystem.
  static constexpr std::string_view subsystem = "com.kobrant";

  explicit Logger(std::string category);
  static Logger withCategory(std::string category) { return Logger(std::move(category)); }

  const std::string& category() const { return category_; }

  template <class... Args>
  void debug(detail::LogFormat<Args...> format, const Args&... args) const;
  template <class... Args>
  void info(detail::LogFormat<Args...> format, const Args&... args) const;
  // The unified log's "default" level.
  template <class... Args>
  void notice(detail::LogFormat<Args...> format, const Args&... args) const;
  template <class... Args>
  void error(detail::LogFormat<Args...> format, const Args&... args) const;
  template <class... Args>
  void fault(detail::LogFormat<Args...> format, const Args&... args) const;

  template <class... Args>
  void log(LogLevel level, detail::LogFormat<Args...> format, const Args&... args) const;

  // Whether an entry of this level would reach any output or recorder.
  static bool isEnabled(LogLevel level);

  // Writes text that is already safe to show (no private values in it).
  void write(LogLevel level, std::string_view redactedMessage) const;

  SignpostInterval beginInterval(std::string name) const;

 private:
  std::string category_;
};

// Entries below this level are dropped (LogRecorder still sees them).
void setMinimumLogLevel(LogLevel level);
LogLevel minimumLogLevel();

// Pushes buffered entries to the log file.
void flushLogs();

}  // namespace Platform
