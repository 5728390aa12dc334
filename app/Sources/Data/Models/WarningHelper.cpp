/*
 * Puts a warning in the shared key and schedules its removal. Both ways of showing one end in
 * `show`, which takes a new number, stores the warning and starts a timer that remembers the
 * number; the timer clears the key only if that number is still the latest.
 */
#include "app/Sources/Data/Models/WarningHelper.hpp"

#include <chrono>

#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {
constexpr auto clearingDelay = std::chrono::milliseconds(3000);

// Clears the warning numbered `serial` unless a newer one has taken its place.
void clearIfNewest(std::uint64_t serial) {
  const Platform::Shared serials{SharedKeys::warningSerial};
  // A warning shown at 0 s gets 1 and another at 1 s gets 2. At 3 s the first timer finds 2 and
  // does nothing; at 4 s the second finds its own number and clears.
  if (serials.value() == serial) {
    WarningHelper::clearWarning();
  }
}

void show(Warning warning) {
  Platform::Shared serials{SharedKeys::warningSerial};
  // Raised and read under one lock, so two threads get different numbers. It comes before the
  // warning is stored; otherwise an earlier timer could run in between, find its number still
  // current and clear the new warning.
  const std::uint64_t serial = serials.withLock([](std::uint64_t& value) { return ++value; });
  Platform::Shared key{SharedKeys::warning};
  key.withLock([&](std::optional<Warning>& value) { value = std::move(warning); });
  // Not kept: the clearing is never cancelled; it checks when it runs whether it is still due.
  Platform::scheduleOnMain(Platform::Dependency<Platform::ContinuousClockKey>{}(), clearingDelay,
                           [serial] { clearIfNewest(serial); });
}
}  // namespace

void WarningHelper::showWarning(std::string_view title, std::optional<std::string_view> description,
                                WarningType type) {
  show(Warning(title, description, type));
}

void WarningHelper::showError(const std::exception& error, std::string_view title,
                              std::optional<std::string_view> description) {
  // The limit's message replaces `title` and is already localized, so it skips the catalogue.
  if (const auto* limit = dynamic_cast<const WorkspaceLimitError*>(&error)) {
    show(Warning::withResolvedTitle(limit->localizedMessage(), description, WarningType::error));
    return;
  }
  show(Warning(title, description, WarningType::error));
}

void WarningHelper::showError(const std::exception_ptr& error, std::string_view title,
                              std::optional<std::string_view> description) {
  // The exception behind the pointer can be examined only by rethrowing it. A null pointer, or an
  // exception not derived from `std::exception`, ends at the plain warning below.
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    showError(thrown, title, description);
    return;
  } catch (...) {
  }
  show(Warning(title, description, WarningType::error));
}

void WarningHelper::clearWarning() {
  Platform::Shared key{SharedKeys::warning};
  // The serial stays as it is, so a pending timer may still run and reset an already empty value,
  // which does no harm.
  key.withLock([](std::optional<Warning>& value) { value.reset(); });
}

}  // namespace Vorna
