#pragma once

#include <string>
#include <string_view>

namespace Vorna {

// The dependency key "appVersion": the running program's version text ("2.3.1"). The live value is
// the version the build gave the application; an empty text means no version is known.
struct AppVersionKey {
  using Value = std::string;
  static constexpr std::string_view name = "appVersion";
  static std::string liveValue();
  // No version known: tests that do not ask about New Features never see it.
  static std::string testValue() { return {}; }
};

}  // namespace Vorna
