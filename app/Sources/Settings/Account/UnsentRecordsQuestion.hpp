#pragma once

#include <cstdint>
#include <string_view>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Vorna {

// The words of the question asked before records that exist only on this computer are removed:
// by a sign-out, or by a sign-in as another account than the one whose data this computer holds,
// or by a sign-up while it holds another account's data.
struct UnsentRecordsQuestion {
  enum class Removal { signOut, accountSwitch, newAccount };

  static constexpr std::string_view title = "Some changes have not reached the cloud yet.";
  static constexpr std::string_view signOutAction = "Sign Out Anyway";
  static constexpr std::string_view accountSwitchAction = "Sign In Anyway";
  static constexpr std::string_view newAccountAction = "Create Account Anyway";

  // "N records exist only on this computer." and what the removal does to them.
  static LocalizedStringKey description(std::uint64_t count, Removal removal);

  UnsentRecordsQuestion() = delete;
};

}  // namespace Vorna
