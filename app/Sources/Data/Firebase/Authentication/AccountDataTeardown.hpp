#pragma once

#include <string>
#include <string_view>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// Removes from this computer what belongs to the account that owns the local data. The cloud
// database's store of that account is the layer's: a sign-out or deletion removes it, and a
// switch to another account closes it and keeps its queued writes for that account alone.
struct AccountDataTeardown {
  // In order: the cloud facade's listeners; the account's keyring items (the escrow key under the
  // bare user id, "RecoveryCode-<id>"); "premiumUsage" back to its default; the local records and
  // files (UserDatabase); the assistant's pending review (assistantReviewReset); then
  // "cloud.dataOwner" is cleared. Every step runs even when an earlier
  // one failed; any failure shows the one warning "Not all local data could be deleted". True
  // when every step succeeded. Never throws.
  [[nodiscard]] static Platform::Async<bool> run(std::string userID);

  // Before a sign-in as `userID` is published: when the data belongs to another account, that
  // account's data goes (with the warning below); then `userID` owns the data. An empty owner
  // keeps the data for the new user. Never throws.
  [[nodiscard]] static Platform::Async<void> claimFor(std::string userID);

  // The session ended without the user's say: only the listeners go; the data and the queue stay.
  static void detachListeners();

  static constexpr std::string_view incompleteMessage = "Not all local data could be deleted";
  static constexpr std::string_view previousAccountMessage =
      "The data of the previously signed-in account was removed from this computer.";

  AccountDataTeardown() = delete;
};

}  // namespace Vorna
