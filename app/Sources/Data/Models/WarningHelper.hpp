#pragma once

#include <exception>
#include <optional>
#include <string_view>

#include "app/Sources/Data/Models/WarningType.hpp"

namespace Vorna {

// Shows warnings in the main window's banner through the shared key "warning", which holds at
// most one. Each warning is cleared 3.0 s after it was shown, on the main actor, by a timer on the
// `continuousClock` dependency. A clearing empties the key only when no warning was shown after
// its own: a warning shown 1.0 s after another stays its full 3.0 s.
//
// Writes no log entry: callers log the failure in their own category first, then show it:
//   logger.error("Error creating task: {}", Platform::priv(error.what()));
//   WarningHelper::showError(error, "Error creating task");
struct WarningHelper {
  // Callable from any thread.
  static void showWarning(std::string_view title, std::optional<std::string_view> description,
                          WarningType type);
  // An error-type warning for a failed operation, titled `title`, or with the error's own message
  // when it is a workspace limit.
  static void showError(const std::exception& error, std::string_view title,
                        std::optional<std::string_view> description = std::nullopt);
  static void showError(const std::exception_ptr& error, std::string_view title,
                        std::optional<std::string_view> description = std::nullopt);
  // Empties the key (the banner's backdrop click, and every scheduled clearing).
  static void clearWarning();

  WarningHelper() = delete;
};

}  // namespace Vorna
