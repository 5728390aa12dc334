#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// A locale named by its identifier ("en_US", "de_DE", "en_US_POSIX"). A plain value.
//
// The user's locale is, in this order: the process default set by `setProcessDefault` (tests pin
// it), then LC_ALL, LC_TIME and LANG (without encoding and modifier: "de_DE.UTF-8" is "de_DE");
// "C", "POSIX" and an unset environment give "en_US_POSIX".
class Locale {
 public:
  explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

  static Locale enUSPOSIX() { return Locale("en_US_POSIX"); }
  // The user's locale as it is now (a fixed copy).
  static Locale current();
  // A locale that reads the user's locale anew on every use.
  static Locale autoupdatingCurrent();

  // Pins the user's locale for the whole process (tests); nothing returns to the environment's.
  static void setProcessDefault(std::optional<Locale> locale);

  // For the auto-updating locale, the user's locale at the moment of the call.
  std::string identifier() const;
  bool isAutoupdating() const { return autoupdating_; }
  std::string languageCode() const;  // "de"
  std::string regionCode() const;    // "DE"; empty when the locale names no region

  bool operator==(const Locale&) const = default;

 private:
  Locale(std::string identifier, bool autoupdating)
      : identifier_(std::move(identifier)), autoupdating_(autoupdating) {}

  std::string identifier_;  // empty for the auto-updating locale
  bool autoupdating_ = false;
};

}  // namespace Platform
