/*
 * Clears an account's local traces in a fixed order and hands the local data over to the next
 * account. The synchronous removals go through step, which turns an exception into a logged false
 * so that the later ones still run. The shared cloudDataOwner value ties the two entry points
 * together: claimFor compares it with the new user and calls run when they differ, and run empties
 * it at the end.
 */
#include "app/Sources/Data/Firebase/Authentication/AccountDataTeardown.hpp"

#include <exception>
#include <memory>
#include <optional>

#include "app/Sources/Data/Firebase/Authentication/CloudDataOwnerKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/PremiumUsage.hpp"
#include "app/Sources/Data/Models/AssistantReviewResetKey.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

const Platform::Logger& teardownLogger() {
  static const Platform::Logger instance{"AccountDataTeardown"};
  return instance;
}

template <typename Fn>
bool step(const char* what, Fn body) {
  try {
    body();
    return true;
  } catch (const std::exception& error) {
    teardownLogger().error("Removing the account's {} failed: {}", Platform::pub(std::string(what)),
                           Platform::priv(std::string(error.what())));
    return false;
  }
}

}  // namespace

void AccountDataTeardown::detachListeners() {
  const auto facade = Platform::Dependency<FirestoreClientKey>{}();
  // Without a facade there are no listeners to detach, and the step counts as done.
  if (facade) facade->detachListeners();
}

Platform::Async<bool> AccountDataTeardown::run(std::string userID) {
  bool complete = step("listeners", [] { detachListeners(); });
  if (!userID.empty()) {
    // The call stands left of && on purpose: written as "complete && step(...)", an earlier
    // failure would short-circuit and leave the key in the keyring.
    complete = step("escrow key", [&userID] { KeychainHelper::remove(userID); }) && complete;
    complete = step("recovery code", [&userID] { KeychainHelper::deleteRecoveryCode(userID); }) && complete;
  }
  Platform::Shared(SharedKeys::premiumUsage).set(SharedKeys::premiumUsage.defaultValue());
  if (!complete) {
    // The records' wipe below shows the same warning when one of its own steps fails.
    WarningHelper::showWarning(incompleteMessage, std::nullopt, WarningType::warning);
  }
  auto wiping = UserDatabase{}.deleteAllLocalData();
  co_await std::move(wiping);
  // The assistant's proposals still waiting for review are the signed-out account's too.
  complete = step("assistant review", [] { Platform::Dependency<AssistantReviewResetKey>{}()(); }) && complete;
  // Cleared after the wipe, since an empty owner tells claimFor that the data may pass to whoever
  // signs in. Until then the owner still names the account being removed.
  Platform::Shared(SharedKeys::cloudDataOwner).set(std::string());
  co_return complete;
}

Platform::Async<void> AccountDataTeardown::claimFor(std::string userID) {
  Platform::Shared owner{SharedKeys::cloudDataOwner};
  const std::string previous = owner.value();
  // Owner "" with user "b" keeps the data, and so does owner "b" with user "b"; owner "a" with
  // user "b" removes a's data first.
  if (!previous.empty() && previous != userID) {
    teardownLogger().info("The local data belongs to another account; removing it before the sign-in");
    auto removing = run(previous);
    co_await std::move(removing);
    WarningHelper::showWarning(previousAccountMessage, std::nullopt, WarningType::warning);
  }
  // Must follow run, which empties the owner as its last step.
  owner.set(std::move(userID));
}

}  // namespace Vorna
