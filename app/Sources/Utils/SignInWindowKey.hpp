#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace Vorna {

// The dependency key "signInWindow": asked on the main thread when a browser sign-in starts, it
// gives a way to bring the window that was in front back to the front when the sign-in returns,
// or nothing when the program shows no window. The program installs its own at start (the main
// window); without it there is no window, and a sign-in fails before it opens anything.
struct SignInWindowKey {
  using Raise = std::function<void()>;
  using Value = std::function<std::optional<Raise>()>;
  static constexpr std::string_view name = "signInWindow";
  static Value liveValue() {
    return [] { return std::optional<Raise>(); };
  }
  static Value testValue() { return liveValue(); }
};

}  // namespace Vorna
