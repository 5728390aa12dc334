/*
 * Keeps the shared premiumUsage value in step with the signed-in user's usage document.
 * syncUsage() reads the document once and, when a new calendar month has begun, goes through
 * resetUsage() to write a zero counter; startListening() then carries later changes over. All
 * three paths end in publishUsage(), which replaces the shared value as a whole. Errors of the
 * one-time calls are logged and thrown on, while those of the listener are only logged and leave
 * the last published value standing.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/UsageFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SerialChangeQueue.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UsageDocument.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

constexpr const char* usageCollection = "usage";

// An empty id counts as signed out too, because the id becomes the document's name in the path.
Platform::Async<std::string> requireUsageUserID() {
  const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
  auto asking = auth->currentUserID();
  const auto userID = co_await std::move(asking);
  if (!userID || userID->empty()) throw UsageFirestoreClientError();
  co_return *userID;
}

void publishUsage(PremiumUsage value) {
  Platform::Shared shared{SharedKeys::premiumUsage};
  // The whole value is replaced under the lock, so a reader never sees the tokens of one state
  // with the reset date of another.
  shared.withLock([&value](PremiumUsage& current) { current = value; });
}

Platform::Date usageNow() { return Platform::Dependency<Platform::DateKey>{}()(); }

class LiveUsageClient final : public UsageFirestoreClient {
 public:
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
    auto asking = auth->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID || userID->empty()) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    // The callback outlives this coroutine, so it holds the queue by shared pointer and the logger
    // by copy, and needs nothing of the client itself.
    auto queue = std::make_shared<SerialChangeQueue>();
    const Platform::Logger logger = logger_;
    co_return database->listen(
        Platform::Cloud::DocPath(usageCollection, *userID),
        [queue, logger](const Platform::Cloud::DocumentSnapshot* snapshot, const Platform::Cloud::CloudError* error) {
          // Tested before the general error branch, so a close that listenerClosedHere()
          // recognises is not logged as a failure.
          if (CloudDocuments::listenerClosedHere(error, usageCollection)) return;
          if (error) {
            logger.error("Error in usage listener: {}", Platform::priv(std::string(error->what())));
            return;
          }
          if (!snapshot) {
            logger.error("No usage document found.");
            return;
          }
          // A snapshot with this device's unconfirmed write is skipped, as resetUsage() publishes
          // its own value once the write succeeds. A missing document leaves the shared value
          // alone.
          if (snapshot->hasPendingWrites || !snapshot->exists) return;
          queue->push([fields = snapshot->fields, logger]() -> Platform::Async<void> {
            try {
              publishUsage(UsageDocument::decode(fields).usage());
            } catch (const std::exception& failure) {
              logger.error("Error parsing usage from listener: {}", Platform::priv(std::string(failure.what())));
            }
            co_return;
          });
        });
  }

  Platform::Async<PremiumUsage> syncUsage() const override {
    auto requiring = requireUsageUserID();
    const auto userID = co_await std::move(requiring);
    std::optional<PremiumUsage> counter;
    try {
      const auto database = CloudDocuments::database();
      auto reading = database->get(Platform::Cloud::DocPath(usageCollection, userID));
      const auto snapshot = co_await std::move(reading);
      // A missing document leaves counter empty, which is told apart below from a document that
      // holds 0 tokens.
      if (snapshot.exists) counter = UsageDocument::decode(snapshot.fields).usage();
    } catch (const std::exception& error) {
      logger_.error("Error fetching usage: {}", Platform::priv(std::string(error.what())));
      throw;
    }
    // One reading of the clock serves the month test and the published date, so both speak of the
    // same moment.
    const Platform::Date moment = usageNow();
    if (!counter) {
      const PremiumUsage fresh{0, moment};
      publishUsage(fresh);
      co_return fresh;
    }
    const auto calendar = Platform::Calendar::current();
    using Component = Platform::Calendar::Component;
    // Year and month must both match: 31 January against 1 February is a new month after one day,
    // and March 2024 against March 2025 differs by the year alone. The calendar's current settings
    // decide where a month begins.
    const bool sameMonth = calendar.component(Component::year, counter->lastReset) ==
                               calendar.component(Component::year, moment) &&
                           calendar.component(Component::month, counter->lastReset) ==
                               calendar.component(Component::month, moment);
    if (!sameMonth) {
      try {
        // A failed reset is thrown before the publishing below, so last month's counter is not
        // published by this call.
        auto resetting = resetUsage();
        co_await std::move(resetting);
      } catch (const std::exception& error) {
        logger_.error("Error fetching usage: {}", Platform::priv(std::string(error.what())));
        throw;
      }
      // counter still holds last month's tokens after the reset; without this line they would be
      // published over the zero.
      counter = PremiumUsage{0, moment};
    }
    publishUsage(*counter);
    co_return *counter;
  }

  Platform::Async<void> resetUsage() const override {
    auto requiring = requireUsageUserID();
    const auto userID = co_await std::move(requiring);
    const Platform::Date lastReset = usageNow();
    // The user id is written twice, as the owner in userID and as the document's own id, which is
    // also its name in the path.
    const UsageDocument document{0, lastReset, userID, userID, usageNow()};
    try {
      const auto database = CloudDocuments::database();
      auto writing = database->set(Platform::Cloud::DocPath(usageCollection, userID), document.encode());
      co_await std::move(writing);
    } catch (const std::exception& error) {
      logger_.error("Error resetting usage: {}", Platform::priv(std::string(error.what())));
      throw;
    }
    // Published only after the write has succeeded; on an error the shared value keeps the old
    // counter.
    publishUsage(PremiumUsage{0, lastReset});
  }

 private:
  Platform::Logger logger_{"UsageFirestoreClient"};
};

}  // namespace

std::shared_ptr<UsageFirestoreClient> UsageFirestoreClient::live() { return std::make_shared<LiveUsageClient>(); }

}  // namespace Vorna
