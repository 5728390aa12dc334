#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace Vorna {

// The dependency key "signInWindow": asked on the main thread when a browser sign-in starts, it
// gives a way to bring the window that was in front (else the main window) back to the front when
// the sign-in returns, or nothing when the program shows no window, and a sign-in then fails
// before it opens anything. Tests have no window unless they install one.
struct SignInWindowKey {
  using Raise = std::function<void()>;
  using Value = std::function<std::optional<Raise>()>;
  static constexpr std::string_view name = "signInWindow";
  static Value liveValue();
  static Value testValue() {
    return [] { return std::optional<Raise>(); };
  }
};

}  // namespace Vorna
