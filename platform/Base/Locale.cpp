/*
 * Resolves the user's locale identifier and serves it to Locale values. setProcessDefault stores a
 * pinned identifier behind a mutex, and userLocaleIdentifier returns that pin or else takes the
 * first non-empty environment variable. A fixed Locale carries its own identifier; an
 * auto-updating one calls userLocaleIdentifier whenever its identifier is read.
 */
#include "platform/Base/Locale.hpp"

#include <cstdlib>
#include <mutex>

#include "platform/Base/IcuSupport.hpp"

namespace Platform {

namespace {

struct ProcessDefault {
  std::mutex mutex;
  std::optional<std::string> identifier;
};

ProcessDefault& processDefault() {
  static ProcessDefault instance;
  return instance;
}

// "de_DE" from "de_DE.UTF-8@euro"; "en_US_POSIX" for the C locale.
std::string fromPosixName(std::string name) {
  if (const auto dot = name.find_first_of(".@"); dot != std::string::npos)
    name.erase(dot);
  // Tested after the cut, so "C.UTF-8" also ends here.
  if (name.empty() || name == "C" || name == "POSIX")
    return "en_US_POSIX";
  return name;
}

}  // namespace

namespace Icu {

std::string userLocaleIdentifier() {
  {
    auto& pinned = processDefault();
    const std::lock_guard lock(pinned.mutex);
    if (pinned.identifier)
      return *pinned.identifier;
  }
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0')
      return fromPosixName(value);
  }
  return "en_US_POSIX";
}

icu::Locale gregorianLocale(const std::string& identifier) {
  icu::Locale locale(identifier.c_str());
  UErrorCode status = U_ZERO_ERROR;
  locale.setKeywordValue("calendar", "gregorian", status);
  return locale;
}

}  // namespace Icu

Locale Locale::current() {
  return Locale(Icu::userLocaleIdentifier(), false);
}

Locale Locale::autoupdatingCurrent() {
  return Locale(std::string(), true);
}

void Locale::setProcessDefault(std::optional<Locale> locale) {
  auto& pinned = processDefault();
  // Resolved before the lock is taken: for an auto-updating locale, identifier() locks the same
  // mutex, which is not recursive. Such a locale is thereby pinned at its present value.
  std::optional<std::string> identifier;
  if (locale)
    identifier = locale->identifier();
  const std::lock_guard lock(pinned.mutex);
  pinned.identifier = std::move(identifier);
}

std::string Locale::identifier() const {
  return autoupdating_ ? Icu::userLocaleIdentifier() : identifier_;
}

std::string Locale::languageCode() const {
  return icu::Locale(identifier().c_str()).getLanguage();
}

std::string Locale::regionCode() const {
  return icu::Locale(identifier().c_str()).getCountry();
}

}  // namespace Platform
