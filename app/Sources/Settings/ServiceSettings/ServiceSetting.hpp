#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Shared/SharedKey.hpp"

namespace Vorna {

// One text setting a service needs: its app-storage key (with the default its reader applies),
// the field's label, and the check its reader makes of one value. An empty value is never checked:
// emptying a field gives the default back.
struct ServiceSetting {
  using Check = std::optional<std::string> (*)(std::string_view value);

  Platform::SharedKey<std::string> key;
  std::string_view label;
  // Why a (trimmed, non-empty) value is refused; none when it may be stored.
  Check check = nullptr;

  std::string_view name() const { return key.name; }
  std::string defaultValue() const { return key.defaultValue(); }
  std::optional<std::string> refusal(std::string_view value) const { return check ? check(value) : std::nullopt; }
};

}  // namespace Vorna
