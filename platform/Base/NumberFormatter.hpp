#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Base/Locale.hpp"

namespace Platform {

// Whole numbers as text in a locale, over ICU.
class NumberFormatter {
 public:
  enum class Style {
    none,     // plain digits: "1234"
    decimal,  // the locale's grouping: "1,234"
    ordinal,  // the locale's ordinal: "1st", "22nd"; "1." in German
  };

  explicit NumberFormatter(Style style, Locale locale = Locale::autoupdatingCurrent())
      : style_(style), locale_(std::move(locale)) {}

  Style style() const { return style_; }
  const Locale& locale() const { return locale_; }

  // Nothing when the locale's formatter cannot be made.
  std::optional<std::string> string(std::int64_t number) const;

 private:
  Style style_;
  Locale locale_;
};

}  // namespace Platform
