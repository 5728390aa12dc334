/*
 * Moves the user's profile between the cloud and the local user database, and guards the recovery
 * code on the way. In the cloud the code appears only as an escrow, sealed with a key derived from
 * the password. keepEscrowKey() puts that key into the keychain, uploadUserInfo() seals the code
 * with it, and fetchUserInfo() opens the escrow with it and hands the code to the auth client. So
 * the key has to be kept before an upload can carry an escrow or a fetch can open one. The
 * listener applies later profile changes through a queue, by way of handleChange().
 */
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/RecoveryEscrow.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SerialChangeQueue.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoDocument.hpp"
#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

constexpr const char* usersCollection = "users";

std::shared_ptr<const FirebaseAuthClient> userAuthClient() { return Platform::Dependency<FirebaseAuthClientKey>{}(); }

std::string describeFailure(const std::exception& error) { return error.what(); }

// The escrow key kept for the user; throws KeychainError noEscrowKey without one.
RecoveryEscrow::Key keptEscrowKey(const std::string& userID) {
  std::string text;
  try {
    text = KeychainHelper::getPassword(userID);
  } catch (const KeychainHelper::KeychainError& error) {
    // Only the missing item is renamed to noEscrowKey; other keychain errors, such as a refused
    // access, pass through unchanged.
    if (error.errorCase() == KeychainHelper::KeychainError::Case::noPassword) {
      throw KeychainHelper::KeychainError(KeychainHelper::KeychainError::Case::noEscrowKey,
                                          "No escrow key is stored in the keychain.");
    }
    throw;
  }
  const auto key = RecoveryEscrow::kept(text);
  // A stored text that does not read as a key is treated like a missing one, so callers have one
  // case to handle.
  if (!key) {
    throw KeychainHelper::KeychainError(KeychainHelper::KeychainError::Case::noEscrowKey,
                                        "No escrow key is stored in the keychain.");
  }
  return *key;
}

void keepEscrow(const RecoveryEscrow::Key& key, const std::string& userID) {
  // The item is named by the user id, the same name keptEscrowKey() reads, so accounts on one
  // computer do not share a key.
  KeychainHelper::save(userID, RecoveryEscrow::keep(key));
}

class LiveUserInfoClient final : public UserInfoFirestoreClient {
 public:
  Platform::Async<void> uploadUserInfo(UserInfo info) const override {
    auto asking = userAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID || userID->empty()) co_return;
    UserInfo copy = std::move(info);
    // The document is always written under the signed-in user, whatever ids the caller's profile
    // carries. The fetch and the listener drop a profile whose id differs from the document's
    // name.
    copy.id = *userID;
    copy.userID = *userID;
    // Takes the plain code out before anything else, so that the upload holds either the sealed
    // form set below or no code at all.
    copy.recoveryCode.reset();
    try {
      // Without a kept key this throws, and the profile is still uploaded, only without a recovery
      // code.
      const auto key = keptEscrowKey(*userID);
      auto loading = userAuthClient()->recoveryCode();
      if (const auto code = co_await std::move(loading)) {
        try {
          // A failed sealing is caught right here and costs the code alone; the other fields still
          // go up.
          copy.recoveryCode = RecoveryEscrow::seal(*code, key);
        } catch (const std::exception& error) {
          logger_.notice("Password lookup failed while preparing user info upload: {}", Platform::priv(describeFailure(error)));
        }
      }
    } catch (const KeychainHelper::KeychainError& error) {
      logger_.notice("Password lookup failed while preparing user info upload: {}", Platform::priv(describeFailure(error)));
    }
    const auto database = CloudDocuments::database();
    // With merge, a field left out of the map keeps its cloud value. An upload without a key
    // therefore does not erase an escrow that is already stored.
    auto writing = database->set(Platform::Cloud::DocPath(usersCollection, *userID), UserInfoDocument::encode(copy),
                                 Platform::Cloud::SetOptions{.merge = true});
    co_await std::move(writing);
  }

  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    auto asking = userAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    // The listener's callback runs after this coroutine has ended, so it shares ownership of the
    // queue and copies the logger.
    auto queue = std::make_shared<SerialChangeQueue>();
    const Platform::Logger logger = logger_;
    co_return database->listen(
        CloudDocuments::ownedBy(usersCollection, *userID),
        [queue, logger](const Platform::Cloud::QuerySnapshot* snapshot, const Platform::Cloud::CloudError* error) {
          if (CloudDocuments::listenerClosedHere(error, usersCollection)) return;
          if (error) {
            logger.error("Error fetching user info: {}", Platform::priv(std::string(error->what())));
            return;
          }
          if (!snapshot) {
            logger.error("No user info found.");
            return;
          }
          for (const auto& change : snapshot->changes) {
            // Only this device's own unconfirmed write is skipped; another device's change in
            // the same snapshot is applied.
            if (change.document.hasPendingWrites) continue;
            // The change is captured by value because the snapshot is only a pointer lent to the
            // callback, while the queued work may run later.
            queue->push([change, logger]() { return handleChange(change, logger); });
          }
        });
  }

  // Works in two stages: it picks the user's document, then settles the recovery code by the
  // escrow, or by the keychain when no escrow key is kept. The code in the returned profile is
  // plain text or absent, never the sealed form.
  Platform::Async<std::optional<UserInfo>> fetchUserInfo() const override {
    auto asking = userAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) {
      logger_.error("Failed to fetch Firestore user info because the current user ID was missing");
      co_return std::nullopt;
    }
    const auto database = CloudDocuments::database();
    auto reading = database->get(CloudDocuments::ownedBy(usersCollection, *userID));
    const auto snapshot = co_await std::move(reading);
    std::optional<UserInfo> found;
    // Takes the first document whose id field equals its name. With a mismatched document before a
    // matching one, the first is skipped and the second used, but a document that does not decode
    // ends the fetch with nothing.
    for (const auto& document : snapshot.documents) {
      try {
        auto info = UserInfoDocument::decode(document.fields);
        if (info.id != document.path.id) {
          logger_.error("Skipped the Firestore user info {} whose id field differs", Platform::privHash(document.path.id));
          continue;
        }
        found = std::move(info);
      } catch (const std::exception&) {
        logger_.error("Failed to decode Firestore user info for the current account");
        co_return std::nullopt;
      }
      break;
    }
    if (!found) {
      // Logged only for an empty result, as mismatched documents have been reported in the loop.
      if (snapshot.documents.empty()) logger_.error("Failed to fetch Firestore user info because the document was missing");
      co_return std::nullopt;
    }
    UserInfo profile = std::move(*found);

    std::optional<RecoveryEscrow::Key> key;
    try {
      key = keptEscrowKey(*userID);
    } catch (const KeychainHelper::KeychainError&) {
    }
    if (key) {
      // Without an escrow the sign-in asks for the code: the profile comes back without one.
      if (!profile.recoveryCode) co_return profile;
      std::string code;
      try {
        code = RecoveryEscrow::open(*profile.recoveryCode, *key);
      } catch (const std::exception&) {
        // The escrow was sealed with another key. Its sealed text must not pass for the code, so
        // the profile is returned without one, as if there were no escrow.
        profile.recoveryCode.reset();
        co_return profile;
      }
      // The auth client is the source uploadUserInfo() asks for the code, so later uploads can
      // seal it again.
      auto handing = userAuthClient()->setRecoveryCode(code);
      co_await std::move(handing);
      try {
        KeychainHelper::saveRecoveryCode(code, *userID);
      } catch (const std::exception&) {
        // The auth state holds the code for this run; the next fetch keeps it again.
      }
      profile.recoveryCode = std::move(code);
      co_return profile;
    }
    logger_.debug("Falling back to the Keychain recovery code for user {}", Platform::privHash(*userID));
    try {
      // Replaces whatever the document held with the plain code kept on this computer. If that
      // cannot be read either, the caller gets no profile at all, and syncUserInfo() then applies
      // nothing.
      profile.recoveryCode = KeychainHelper::getRecoveryCode(*userID);
    } catch (const KeychainHelper::KeychainError& error) {
      logger_.error("Failed to fetch Firestore user info: {}", Platform::priv(describeFailure(error)));
      co_return std::nullopt;
    }
    co_return profile;
  }

  // Derives the key from the password to suit the escrow in the cloud. A salted escrow gives its
  // salt, an older one is sealed again if it opens, and with none a key with a fresh salt is kept
  // for the next upload.
  Platform::Async<void> keepEscrowKey(std::string password) const override {
    auto asking = userAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    const auto database = CloudDocuments::database();
    // Asks the server and not the cache, because a key derived from an outdated salt would not
    // open the present escrow. If the read fails, the error is thrown and the kept key stays as it
    // was.
    auto reading = database->get(Platform::Cloud::DocPath(usersCollection, *userID), Platform::Cloud::Source::server);
    const auto snapshot = co_await std::move(reading);
    std::optional<std::string> escrow;
    if (snapshot.exists) {
      const auto found = snapshot.fields.find("recoveryCode");
      // A field of another type or an empty text counts as no escrow.
      if (found != snapshot.fields.end() && found->second.get<std::string>() && !found->second.get<std::string>()->empty()) {
        escrow = *found->second.get<std::string>();
      }
    }
    std::optional<RecoveryEscrow::Salted> salted;
    try {
      // Three outcomes: a salt for the salted form, nothing for the older form, and
      // invalid_argument for text that is neither. The last clears escrow, so the code below goes
      // on as if none were stored.
      if (escrow) salted = RecoveryEscrow::saltedOf(*escrow);
    } catch (const std::invalid_argument&) {
      logger_.error("The escrow of user {} does not read; a new one is sealed at the next upload",
                    Platform::privHash(*userID));
      escrow.reset();
    }
    if (salted) {
      // The same password and salt give the key the escrow was sealed with, so the cloud document
      // needs no change.
      keepEscrow(RecoveryEscrow::derive(password, *salted), *userID);
      co_return;
    }
    const auto key = RecoveryEscrow::derive(password, RecoveryEscrow::fresh());
    if (escrow) {
      // The older form: opened with the unsalted key and sealed again under the salted one. A
      // code that does not open (another password sealed it) is left as it is.
      std::optional<std::string> code;
      try {
        code = RecoveryEscrow::open(*escrow, RecoveryEscrow::unsalted(password));
      } catch (const std::exception&) {
        logger_.notice("The older escrow of user {} does not open with this password", Platform::privHash(*userID));
      }
      if (code) {
        // Only this one field is merged in; the rest of the profile stays as it is. The write
        // comes before the new key is kept: if it fails, the error leaves the old key in the
        // keychain, still matching the old escrow, and a later call can try again.
        auto writing = database->set(Platform::Cloud::DocPath(usersCollection, *userID),
                                     Platform::Cloud::Map{{"recoveryCode", Platform::Cloud::Value(RecoveryEscrow::seal(*code, key))}},
                                     Platform::Cloud::SetOptions{.merge = true});
        co_await std::move(writing);
        logger_.info("The escrow of user {} was sealed again in the salted form", Platform::privHash(*userID));
      } else {
        // The unsalted key stays, so the escrow it seals keeps opening on this computer.
        keepEscrow(RecoveryEscrow::unsalted(password), *userID);
        co_return;
      }
    }
    // Reached with no readable escrow, or after the older one was sealed again under this same
    // key.
    keepEscrow(key, *userID);
  }

  Platform::Async<void> fetchAIServiceKey() const override {
    const auto item = AssistantServiceSettings::keychainItem;
    try {
      // A key that is already stored ends the call without a request. An empty item and a keychain
      // error both go on to the cloud.
      if (!KeychainHelper::getApiKey(item).empty()) co_return;
    } catch (const KeychainHelper::KeychainError&) {
    }
    auto asking = userAuthClient()->currentUserID();
    // Only the presence of a user matters here, as the query goes by the key's name and not by its
    // owner.
    if (!co_await std::move(asking)) co_return;
    const auto database = CloudDocuments::database();
    Platform::Cloud::Query query{.collection = "apiKeys"};
    query.where("id", Platform::Cloud::Query::Operator::equal, std::string(item));
    auto reading = database->get(std::move(query));
    const auto snapshot = co_await std::move(reading);
    if (snapshot.documents.empty()) {
      logger_.error("Failed to fetch the OpenAI API key because the Firestore document was missing");
      co_return;
    }
    // A document that lacks a field throws to the caller, whereas a failure to store the key is
    // only logged.
    const auto apiKey = ApiKeyDocument::decode(snapshot.documents.front().fields);
    try {
      // The assistant reads this one item, whatever name the document gives itself.
      KeychainHelper::save(item, apiKey.key);
    } catch (const std::exception& error) {
      logger_.error("Failed to store the OpenAI API key: {}", Platform::priv(describeFailure(error)));
    }
  }

 private:
  // Static and given its arguments by value, so queued work holds no reference to the client or to
  // the snapshot. Problems end here: an undecodable document is dropped, and store errors are
  // logged and not retried.
  static Platform::Async<void> handleChange(Platform::Cloud::DocumentChange change, Platform::Logger logger) {
    std::optional<UserInfo> read;
    try {
      read = UserInfoDocument::decode(change.document.fields);
    } catch (const std::exception&) {
      co_return;
    }
    UserInfo profile = std::move(*read);
    // A profile that claims another id than its document's name is not let into the local store.
    // The test comes before the switch, so it covers removals as well.
    if (profile.id != change.document.path.id) {
      logger.error("Skipped the Firestore user info {} whose id field differs", Platform::privHash(change.document.path.id));
      co_return;
    }
    const auto store = Platform::Dependency<DataManagerKey>{}().userDB;
    using Type = Platform::Cloud::DocumentChange::Type;
    // Copied out now, because the profile is moved into the store below and the log lines, also
    // those after a failure, still need the id.
    const std::string id = profile.id;
    try {
      switch (change.type) {
        case Type::added: {
          auto applying = store->applyRemoteUserInfo(std::move(profile));
          co_await std::move(applying);
          logger.debug("Synced Firestore-added user info for user {}", Platform::privHash(id));
          break;
        }
        case Type::modified: {
          logger.debug("Synced Firestore-modified user info for user {}", Platform::privHash(id));
          auto applying = store->applyRemoteUserInfo(std::move(profile));
          co_await std::move(applying);
          break;
        }
        case Type::removed: {
          logger.notice("Removed Firestore-deleted user info for user {}", Platform::privHash(id));
          // The call takes no id; what ties the removal to this user is the listener's query,
          // limited to the documents the user owns.
          auto deleting = store->deleteUserInfo();
          co_await std::move(deleting);
          break;
        }
      }
    } catch (const std::exception& error) {
      switch (change.type) {
        case Type::added:
          logger.error("Failed to sync Firestore-added user info for user {}: {}", Platform::privHash(id),
                       Platform::priv(describeFailure(error)));
          break;
        case Type::modified:
          logger.error("Failed to sync Firestore-modified user info for user {}: {}", Platform::privHash(id),
                       Platform::priv(describeFailure(error)));
          break;
        case Type::removed:
          logger.error("Failed to delete Firestore user info for user {}: {}", Platform::privHash(id),
                       Platform::priv(describeFailure(error)));
          break;
      }
    }
  }

  Platform::Logger logger_{"UserInfoFirestoreClient"};
};

}  // namespace

// Returns no registration, so a client that does not override it simply has no listener.
Platform::Async<std::optional<Platform::Cloud::Registration>> UserInfoFirestoreClient::startListening() const {
  co_return std::nullopt;
}

Platform::Async<std::optional<UserInfo>> UserInfoFirestoreClient::fetchUserInfo() const { co_return std::nullopt; }

// The fetch is a virtual call, so the live client uses this base form with its own
// fetchUserInfo(). A missing profile is logged and leaves the local one untouched; errors of the
// fetch and of the store reach the caller.
Platform::Async<void> UserInfoFirestoreClient::syncUserInfo() const {
  auto fetching = fetchUserInfo();
  auto profile = co_await std::move(fetching);
  if (!profile) {
    Platform::Logger{"UserInfoFirestoreClient"}.error("No user info found in Firestore.");
    co_return;
  }
  const auto store = Platform::Dependency<DataManagerKey>{}().userDB;
  auto applying = store->applyRemoteUserInfo(std::move(*profile));
  co_await std::move(applying);
}

Platform::Async<void> UserInfoFirestoreClient::fetchAIServiceKey() const { co_return; }

// The base form never looks at the cloud: it keeps a key with a fresh salt, whereas the live
// client first tries to match the escrow stored there.
Platform::Async<void> UserInfoFirestoreClient::keepEscrowKey(std::string password) const {
  auto asking = userAuthClient()->currentUserID();
  const auto userID = co_await std::move(asking);
  if (userID && !userID->empty()) keepNewEscrowKey(password, *userID);
}

// The salt comes from fresh() and not from a stored escrow, so the key does not open a code that
// was sealed under another salt. It replaces the key kept for the user before.
void UserInfoFirestoreClient::keepNewEscrowKey(const std::string& password, const std::string& userID) {
  keepEscrow(RecoveryEscrow::derive(password, RecoveryEscrow::fresh()), userID);
}

std::shared_ptr<UserInfoFirestoreClient> UserInfoFirestoreClient::live() { return std::make_shared<LiveUserInfoClient>(); }

}  // namespace Vorna
