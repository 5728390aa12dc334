/*
 * Deletes a user's cloud documents and then the stored files, waiting for each removal before
 * starting the next. run queries the owned collections by user id and passes each hit to
 * removeDocument, removes the per-user documents by name, and leaves the storage folder to
 * removeFiles. The first failure leaves as an exception and stops the rest, while what was already
 * removed stays removed. An unreachable service becomes AuthError::unreachable, which lets the
 * caller tell being offline from being refused.
 */
#include "app/Sources/Data/Firebase/Authentication/AccountDataRemoval.hpp"

#include <array>
#include <chrono>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Cloud/Storage.hpp"
#include "platform/Cloud/StorageError.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

// Collections whose documents carry the owner in "userID".
constexpr std::array ownedCollections{std::string_view("tasks"),      std::string_view("projects"),
                                      std::string_view("areas"),      std::string_view("projectSections"),
                                      std::string_view("tags"),       std::string_view("streaks"),
                                      std::string_view("dailyProgresses"), std::string_view("deletions"),
                                      std::string_view("users")};
// Collections with one document per user, named by the user's id.
constexpr std::array perUserCollections{std::string_view("usage"), std::string_view("aiMemories"),
                                        std::string_view("aiChats")};

// Waits for the server's outcome, not just for the delete to be queued. A delete still queued
// after the wait counts as a failure, because nothing has confirmed that the document is gone. The
// database is held by reference across the wait, so callers must await the result while it lives.
Platform::Async<void> removeDocument(Platform::Cloud::Database& database, Platform::Cloud::DocPath path) {
  auto removing = database.remove(std::move(path), std::chrono::seconds(AccountDataRemoval::serverWaitSeconds));
  const auto outcome = co_await std::move(removing);
  using Kind = Platform::Cloud::DeleteOutcome::Kind;
  if (outcome.kind == Kind::stillQueued) throw Platform::Cloud::AuthError::unreachable();
  if (outcome.kind == Kind::rejected && outcome.error) throw *outcome.error;
}

// Walks the folders with a stack of its own instead of recursion. If listing "users/u1/" yields
// the inner prefix "users/u1/a/", that one is pushed and listed after the last page of
// "users/u1/".
Platform::Async<void> removeFiles(Platform::Cloud::Storage& storage, std::string prefix) {
  std::vector<std::string> folders{std::move(prefix)};
  while (!folders.empty()) {
    const std::string folder = folders.back();
    folders.pop_back();
    std::optional<std::string> pageToken;
    do {
      std::optional<Platform::Cloud::StorageListPage> page;
      try {
        auto listing = storage.list(folder, pageToken);
        page = co_await std::move(listing);
      } catch (const Platform::Cloud::StorageError& error) {
        if (error.kind() == Platform::Cloud::StorageError::Kind::unreachable) throw Platform::Cloud::AuthError::unreachable();
        throw;
      }
      for (const auto& item : page->items) {
        try {
          auto removing = storage.remove(item);
          co_await std::move(removing);
        } catch (const Platform::Cloud::StorageError& error) {
          // A file that is already gone is the wanted end state, so the loop moves on to the next
          // item.
          if (error.kind() == Platform::Cloud::StorageError::Kind::notFound) continue;
          if (error.kind() == Platform::Cloud::StorageError::Kind::unreachable) throw Platform::Cloud::AuthError::unreachable();
          throw;
        }
      }
      for (const auto& inner : page->prefixes) folders.push_back(inner);
      pageToken = page->nextPageToken;
    } while (pageToken);
  }
}

}  // namespace

Platform::Async<void> AccountDataRemoval::run(const CloudPlatform& cloud, std::string userID) {
  if (cloud.database) {
    auto& database = *cloud.database;
    for (const std::string_view collection : ownedCollections) {
      Platform::Cloud::Query query;
      query.collection = std::string(collection);
      query.where("userID", Platform::Cloud::Query::Operator::equal, Platform::Cloud::Value(userID));
      // Asks the server rather than a local copy, which could lack documents written from another
      // device.
      auto asking = database.get(query, Platform::Cloud::Source::server);
      const auto snapshot = co_await std::move(asking);
      for (const auto& document : snapshot.documents) {
        auto removing = removeDocument(database, document.path);
        co_await std::move(removing);
      }
    }
    for (const std::string_view collection : perUserCollections) {
      // The document's name is the user id, so no query is needed to find it.
      auto removing = removeDocument(database, Platform::Cloud::DocPath(std::string(collection), userID));
      co_await std::move(removing);
    }
  } else {
    Platform::Logger{"AuthStateManager"}.error("No cloud database to remove the account's documents from");
  }
  if (cloud.storage) {
    // The closing slash limits the prefix to this user's folder: "users/ab" alone could also match
    // "users/abc/".
    auto removing = removeFiles(*cloud.storage, "users/" + userID + "/");
    co_await std::move(removing);
  }
}

}  // namespace Vorna
