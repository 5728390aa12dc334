#pragma once

// The profile's fixture: an in-memory local store with a recording cloud user client, and an
// auth client that records what the page asks of it.

#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna::ProfileTesting {

using Testing::CallLog;

// Signed in as Ada until a sign-out; a deletion answers `deletes` (a refusal shows the warning
// the manager would); the answers to a held sign-in are logged.
struct RecordingAccount final : FirebaseAuthClient {
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  bool deletes = true;
  Platform::Async<std::optional<std::string>> currentUserID() const override { co_return "ada"; }
  Platform::Async<void> signOut() const override {
    log->add("signOut");
    co_return;
  }
  Platform::Async<void> continueAccountSwitch() const override {
    log->add("continueAccountSwitch");
    co_return;
  }
  Platform::Async<void> cancelAccountSwitch() const override {
    log->add("cancelAccountSwitch");
    co_return;
  }
  Platform::Async<bool> deleteAccount(std::string password) const override {
    log->add("deleteAccount " + password);
    if (!deletes) WarningHelper::showWarning("Error deleting account", "The password is invalid.", WarningType::error);
    co_return deletes;
  }
};

inline void installProfileDependencies(Platform::DependencyValues& values, std::shared_ptr<RecordingAccount> account,
                                       std::shared_ptr<CallLog> uploads) {
  values.set<SwiftDataKey>(std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory())));
  auto users = std::make_shared<Testing::RecordingUserCloud>();
  users->log = std::move(uploads);
  values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient{.userClient = users}));
  values.set<FirebaseAuthClientKey>(std::move(account));
}

}  // namespace Vorna::ProfileTesting
