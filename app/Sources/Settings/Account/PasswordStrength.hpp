#pragma once

#include <string>
#include <string_view>

namespace Vorna {

// How strong a new account password is, on four levels, and the three checks behind it: at
// least five user-perceived characters, a decimal digit of any script, an upper- or title-case
// letter. Informative only: it never blocks a sign-up.
struct PasswordStrength {
  enum class Level { poor, medium, good, excellent };

  Level level = Level::poor;
  bool hasMinCharacters = false;
  bool hasNumber = false;
  bool hasUppercaseChar = false;

  bool operator==(const PasswordStrength&) const = default;

  // Poor unless all three checks pass; then medium at exactly 5 characters, excellent above 11,
  // good in between. `password` is UTF-8.
  static PasswordStrength rate(std::string_view password);
  static std::string_view label(Level level);  // "Poor", "Medium", "Good!", "Wow, excellent!"
  static double barLength(Level level);         // the share of the bar's width: 0.2, 0.5, 0.75, 1
};

}  // namespace Vorna
