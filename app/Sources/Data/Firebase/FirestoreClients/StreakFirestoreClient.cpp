/*
 * Moves streaks and daily progress between the cloud collections and the local store. Fetches and
 * uploads pass a gate (sync on, user signed in) and need the recovery code before a record is
 * returned or written. Listeners take another path: they filter snapshots on the delivery thread
 * and queue each remaining change for a handler, which applies it through the streak database.
 * syncStreak brings cloud data into the store and uploads days the cloud never knew, while
 * syncLocalChanges pushes local data up. The base class methods at the end do nothing.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/StreakFirestoreClient.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/DailyProgressDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreHelper.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SerialChangeQueue.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakDocument.hpp"
#include "app/Sources/Data/Models/DailyProgressHistoryPolicy.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Platform::Cloud::Query;
using Platform::Cloud::Source;
using Platform::Cloud::Timestamp;

constexpr const char* streaksCollection = "streaks";
constexpr const char* progressCollection = "dailyProgresses";
// How far back the day listener looks when it starts.
constexpr int listenedDays = 30;

std::shared_ptr<const FirebaseAuthClient> streakAuth() { return Platform::Dependency<FirebaseAuthClientKey>{}(); }
std::shared_ptr<ModelActorDatabase> localStore() { return Platform::Dependency<SwiftDataKey>{}(); }
// The first pair of parentheses resolves the clock from the current dependency values, the second
// asks it for the date.
Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

const Platform::Logger& streakLogger() {
  static const Platform::Logger instance{"StreakFirestoreClient"};
  return instance;
}

// The user whose documents the operation reads or writes: none while the gate is closed or
// nobody is signed in.
Platform::Async<std::optional<std::string>> gatedUser() {
  if (!FirestoreHelper::isCloudSyncEnabled()) co_return std::nullopt;
  auto asking = streakAuth()->currentUserID();
  co_return co_await std::move(asking);
}

// The callers here drop the returned text: what they need is the throw, which stops an upload or a
// read on a computer without the code.
Platform::Async<std::string> requireCode() {
  auto loading = streakAuth()->recoveryCode();
  auto code = co_await std::move(loading);
  if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
  co_return std::move(*code);
}

void logMismatch(const std::string& documentID) {
  streakLogger().error("Skipped the Firestore daily record {} whose id field differs", Platform::priv(documentID));
}

// A day read of the cloud: the records (one per day), every document id the read returned, and
// the ids the server once held in this window and no longer does.
struct DayPull {
  std::vector<DailyProgress> records;
  std::set<std::string> present;
  std::set<std::string> vanished;
};

// Gives the first owned document whose id field equals its document id, or none when the gate is
// closed or no document qualifies. The recovery code is asked for only once a streak is found, so
// an empty cloud gives none, not an error, even when the code is missing.
Platform::Async<std::optional<Streak>> readStreak(Source source) {
  auto gating = gatedUser();
  const auto userID = co_await std::move(gating);
  if (!userID) co_return std::nullopt;
  const auto database = CloudDocuments::database();
  auto reading = database->get(CloudDocuments::ownedBy(streaksCollection, *userID), source);
  const auto snapshot = co_await std::move(reading);
  std::optional<StreakDocument> found;
  for (const auto& document : snapshot.documents) {
    try {
      found = StreakDocument::decode(document.fields);
    } catch (const std::exception&) {
      // The first document decides; an unreadable one means there is no cloud streak.
      co_return std::nullopt;
    }
    if (found->id != document.path.id) {
      logMismatch(document.path.id);
      // Without the reset, a mismatched document at the end of the list would still count as found
      // after the loop.
      found.reset();
      continue;
    }
    break;
  }
  if (!found) co_return std::nullopt;
  auto loading = requireCode();
  (void)co_await std::move(loading);
  found->decryptFields();
  co_return found->streak();
}

// Unlike readStreak, this lets a decoding error through: one record that throws fails the whole
// read, so syncStreak never compares its stored days with a partial list. The recovery code is
// required here even when the query returned no documents.
Platform::Async<DayPull> readDays(std::int64_t days, Source source) {
  DayPull pull;
  auto gating = gatedUser();
  const auto userID = co_await std::move(gating);
  if (!userID) co_return pull;
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const auto today = calendar.startOfDay(now());
  const auto count = DailyProgressHistoryPolicy::clampedDays(days);
  // Today counts as one of the days: a clamped count of 7 starts the window 6 days before today.
  // If the calendar cannot compute that date, the window shrinks to today alone.
  const auto windowStart =
      calendar.dateByAdding(Platform::Calendar::Component::day, static_cast<int>(1 - count), today).value_or(today);
  auto query = CloudDocuments::ownedBy(progressCollection, *userID);
  query.where("date", Query::Operator::greaterThanOrEqual, Timestamp::fromDate(windowStart))
      .where("date", Query::Operator::lessThanOrEqual, Timestamp::fromDate(today))
      .orderBy("date", true);
  const auto database = CloudDocuments::database();
  auto reading = database->get(std::move(query), source);
  const auto snapshot = co_await std::move(reading);
  std::vector<DailyProgressDocument> read;
  for (const auto& document : snapshot.documents) {
    // Noted before the id check, so a document skipped for its id still counts as present, and
    // syncStreak neither deletes nor uploads a stored day with that id.
    pull.present.insert(document.path.id);
    auto decoded = DailyProgressDocument::decode(document.fields);
    if (decoded.id != document.path.id) {
      logMismatch(document.path.id);
      continue;
    }
    read.push_back(std::move(decoded));
  }
  for (const auto& gone : snapshot.vanished) pull.vanished.insert(gone.path.id);
  auto loading = requireCode();
  (void)co_await std::move(loading);
  std::vector<DailyProgress> records;
  records.reserve(read.size());
  for (auto& document : read) {
    document.decryptFields();
    records.push_back(document.progress(calendar));
  }
  pull.records = DailyProgressHistoryPolicy::normalized(records, calendar);
  co_return pull;
}

// A changed document as the listeners apply it: read, its id field its document's, the recovery
// code on this computer and the document flagged by an uploader that had it; none otherwise (an
// unreadable document is skipped without a log).
template <class Document>
Platform::Async<std::optional<Document>> openChange(const Platform::Cloud::DocumentChange& change) {
  std::optional<Document> document;
  try {
    document = Document::decode(change.document.fields);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  if (document->id != change.document.path.id) {
    logMismatch(change.document.path.id);
    co_return std::nullopt;
  }
  // Asked directly and not through requireCode: a missing code drops the change quietly here,
  // where the fetches and uploads would throw.
  auto loading = streakAuth()->recoveryCode();
  const auto code = co_await std::move(loading);
  if (!code || !document->isEncrypted) co_return std::nullopt;
  document->decryptFields();
  co_return document;
}

Platform::Async<void> handleStreakChange(Platform::Cloud::DocumentChange change) {
  // A removal is only logged and the local streak stays as it is. It is tested before the document
  // is opened because nothing in the removed document is needed.
  if (change.type == Platform::Cloud::DocumentChange::Type::removed) {
    streakLogger().notice("Firestore streak was deleted on the server");
    co_return;
  }
  auto opening = openChange<StreakDocument>(change);
  auto document = co_await std::move(opening);
  if (!document) co_return;
  auto streak = document->streak();
  streakLogger().debug("Synced Firestore streak for user {}", Platform::privHash(streak.id));
  // An exception while applying is logged here with the hashed id and ends this change only. One
  // thrown by openChange is not caught here and reaches the queue's own handler.
  try {
    auto applying = Platform::Dependency<DataManagerKey>{}().streakDB->applyRemoteStreak(std::move(streak));
    co_await std::move(applying);
  } catch (const std::exception& error) {
    streakLogger().error("Failed to decrypt Firestore streak {}: {}", Platform::privHash(document->id),
                         Platform::priv(std::string(error.what())));
  }
}

// Removals are opened like other changes, because the store is told which record to delete through
// the progress built from the document's fields. A removal whose document is unreadable,
// mismatched or not flagged therefore deletes nothing, and neither does one that arrives while
// this computer has no code.
Platform::Async<void> handleDailyProgressChange(Platform::Cloud::DocumentChange change) {
  auto opening = openChange<DailyProgressDocument>(change);
  auto document = co_await std::move(opening);
  if (!document) co_return;
  auto progress = document->progress(Platform::Calendar::autoupdatingCurrent());
  const auto streaks = Platform::Dependency<DataManagerKey>{}().streakDB;
  try {
    if (change.type == Platform::Cloud::DocumentChange::Type::removed) {
      auto removing = streaks->applyRemoteProgressDeletion(std::move(progress));
      co_await std::move(removing);
    } else {
      streakLogger().info("Synced daily progress");
      auto applying = streaks->applyRemoteDailyProgress(std::move(progress));
      co_await std::move(applying);
    }
  } catch (const std::exception& error) {
    streakLogger().error("Failed to decrypt daily progress {}: {}", Platform::priv(document->id),
                         Platform::priv(std::string(error.what())));
  }
}

using ChangeHandler = Platform::Async<void> (*)(Platform::Cloud::DocumentChange);

// One listener: its changes applied one after another in arrival order; a change whose own
// document holds this device's unconfirmed write is skipped, the rest of its snapshot applied.
Platform::Cloud::Registration attach(Query query, const char* name, ChangeHandler handler) {
  const auto database = CloudDocuments::database();
  // Made while listening starts, so the handlers get the dependency values of that moment. The
  // callback and a running drain each hold the queue, so jobs already queued still run if the
  // callback goes away first.
  auto queue = std::make_shared<SerialChangeQueue>();
  const std::string listener = name;
  return database->listen(
      std::move(query), [queue, listener, handler](const Platform::Cloud::QuerySnapshot* snapshot,
                                                    const Platform::Cloud::CloudError* error) {
        if (CloudDocuments::listenerClosedHere(error, listener)) return;
        // Tested before anything below dereferences the snapshot. The error may be null as well,
        // hence the fallback text.
        if (!snapshot) {
          streakLogger().error("{} snapshot listener failed to load the query document: {}", Platform::pub(listener),
                               Platform::priv(std::string(error ? error->what() : "no snapshot and no error")));
          return;
        }
        // A snapshot that comes together with an error is dropped whole; none of its changes are
        // queued.
        if (error) {
          streakLogger().error("{} snapshot listener failed: {}", Platform::pub(listener),
                               Platform::priv(std::string(error->what())));
          return;
        }
        // Switching cloud sync off silences the listener (the facade also detaches it).
        if (!queue->withItsValues(FirestoreHelper::isCloudSyncEnabled)) return;
        for (const auto& change : snapshot->changes) {
          if (change.document.hasPendingWrites) continue;
          // The change is captured by value because the job runs later on the pool, when the
          // snapshot behind this pointer may be gone. The handler takes its argument by value too,
          // so its coroutine owns the change across each suspension.
          queue->push([handler, change] { return handler(change); });
        }
      });
}

// Holds no state of its own: the auth client, the local store and the clock are looked up when a
// method needs them, so a call follows the dependency values current at that time.
class LiveStreakClient final : public StreakFirestoreClient {
 public:
  // A closed gate ends the upload quietly, while a missing recovery code throws before anything is
  // written.
  Platform::Async<void> uploadStreak(Streak streak) const override {
    auto gating = gatedUser();
    const auto userID = co_await std::move(gating);
    if (!userID) co_return;
    auto document = StreakDocument::of(streak, *userID, now());
    auto loading = requireCode();
    (void)co_await std::move(loading);
    document.encryptFields();
    const auto database = CloudDocuments::database();
    // The path and the id field both carry the user id, so each upload goes to the user's one
    // streak document and passes the id check when it is read back.
    auto writing = database->set(Platform::Cloud::DocPath(streaksCollection, *userID), document.encode());
    co_await std::move(writing);
  }

  Platform::Async<void> uploadDailyProgress(DailyProgress progress) const override {
    auto gating = gatedUser();
    const auto userID = co_await std::move(gating);
    if (!userID) co_return;
    auto document = DailyProgressDocument::of(progress, *userID, now());
    auto loading = requireCode();
    (void)co_await std::move(loading);
    document.encryptFields();
    const auto database = CloudDocuments::database();
    // The path takes its id from the built document, which keeps the document id and the id field
    // equal; readDays and openChange skip a record where they differ.
    auto writing = database->set(Platform::Cloud::DocPath(progressCollection, document.id), document.encode());
    co_await std::move(writing);
  }

  Platform::Async<std::optional<Streak>> fetchStreak() const override { return readStreak(Source::standard); }

  Platform::Async<std::vector<DailyProgress>> fetchDailyProgressHistory(std::int64_t days) const override {
    auto reading = readDays(days, Source::standard);
    auto pull = co_await std::move(reading);
    co_return std::move(pull.records);
  }

  // Removes the records dated from the start of the day up to, but not including, the start of the
  // next. The end comes from calendar arithmetic, so a day of 23 or 25 hours is covered exactly.
  // Failures in computing the range or deleting are logged and not passed on, so a normal return
  // does not prove that the records are gone.
  Platform::Async<void> deleteDailyProgresses(Platform::Date date) const override {
    auto gating = gatedUser();
    const auto userID = co_await std::move(gating);
    if (!userID) co_return;
    try {
      const auto calendar = Platform::Calendar::autoupdatingCurrent();
      const auto start = calendar.startOfDay(date);
      const auto end = calendar.dateByAdding(Platform::Calendar::Component::day, 1, start);
      if (!end) throw std::runtime_error("The day after this date cannot be computed.");
      auto query = CloudDocuments::ownedBy(progressCollection, *userID);
      query.where("date", Query::Operator::greaterThanOrEqual, Timestamp::fromDate(start))
          .where("date", Query::Operator::lessThan, Timestamp::fromDate(*end));
      auto deleting = CloudDocuments::deleteMatching(std::move(query));
      co_await std::move(deleting);
    } catch (const std::exception& error) {
      streakLogger().error("Failed to delete Firestore daily progress: {}", Platform::priv(std::string(error.what())));
    }
  }

  Platform::Async<void> syncLocalChanges() const override {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return;
    auto readingLocal = localStore()->fetchStreak();
    const auto local = co_await std::move(readingLocal);
    auto readingCloud = fetchStreak();
    const auto cloud = co_await std::move(readingCloud);
    // Each count takes the larger side and the other fields stay the cloud's: cloud counts of 3
    // current and 10 best against local 5 and 8 upload as 5 and 10. Without a cloud streak nothing
    // is uploaded in this step, and the days below still are.
    if (cloud && *cloud != local) {
      auto combined = *cloud;
      combined.currentCount = std::max(cloud->currentCount, local.currentCount);
      combined.bestCount = std::max(cloud->bestCount, local.bestCount);
      auto uploading = uploadStreak(std::move(combined));
      co_await std::move(uploading);
    }
    auto readingDays = localStore()->fetchDailyProgressHistory(DailyProgressHistoryPolicy::maxEntries);
    const auto days = co_await std::move(readingDays);
    // Days go up one after another. The first failure ends the loop and reaches the caller, with
    // the earlier days already written.
    for (const auto& day : days) {
      auto uploading = uploadDailyProgress(day);
      co_await std::move(uploading);
    }
  }

  // The order matters: merge the streak, write the cloud's days into the store, settle the stored
  // days the cloud lacks, then publish the history. A throw on the way keeps the steps already
  // done and skips the rest, so the shared history is set only after the uploads have succeeded.
  Platform::Async<void> syncStreak() const override {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return;
    auto asking = streakAuth()->currentUserID();
    if (!co_await std::move(asking)) co_return;  // nothing read, so nothing stored is touched
    const auto store = localStore();

    auto readingStreak = readStreak(Source::server);
    const auto cloudStreak = co_await std::move(readingStreak);
    if (cloudStreak) {
      auto readingStored = store->fetchStreak();
      const auto stored = co_await std::move(readingStored);
      // The merged streak goes to the store and to the shared value, but it is not uploaded from
      // here.
      const auto combined = StreakDatabase::merged(stored, *cloudStreak);
      auto updating = store->updateStreak(combined);
      co_await std::move(updating);
      // Set after the store has accepted the update, so a failed write does not leave the shared
      // value ahead of the store.
      Platform::Shared{SharedKeys::currentStreak}.set(combined);
    }

    // Read from the server and not the standard source, because the result decides which stored
    // days are deleted and which are uploaded.
    auto readingDays = readDays(DailyProgressHistoryPolicy::maxEntries, Source::server);
    const auto cloud = co_await std::move(readingDays);
    const auto calendar = Platform::Calendar::autoupdatingCurrent();
    for (const auto& record : cloud.records) {
      const auto day = calendar.startOfDay(record.date);
      auto reading = store->fetchDailyProgress(day);
      const auto stored = co_await std::move(reading);
      // Keeps the cloud record's id and count but moves its date to the start of the local day,
      // the same value the lookup above used.
      const DailyProgress dated(record.id, day, record.tasksCompleted);
      if (!stored) {
        auto adding = store->addDailyProgress(dated);
        co_await std::move(adding);
      } else {
        auto updating = store->updateDailyProgress(dated);
        co_await std::move(updating);
      }
    }

    // A stored day the cloud lacks goes only when the server once held its record and no longer
    // does; a day the cloud never knew (made while sync was off, or refused once) is uploaded.
    auto readingHistory = store->fetchDailyProgressHistory(DailyProgressHistoryPolicy::maxEntries);
    // Read after the cloud's records were written, so days just added are in this list too; they
    // match a cloud record below and are left alone.
    const auto history = co_await std::move(readingHistory);
    // Uploads wait until the loop is over, so a failing upload cannot cut short the local
    // deletions.
    std::vector<DailyProgress> unknownToCloud;
    for (const auto& stored : history) {
      const bool dayInCloud = std::ranges::any_of(
          cloud.records, [&](const DailyProgress& record) { return calendar.isDateInSameDayAs(record.date, stored.date); });
      // The day test covers a stored record whose id differs from the cloud's for the same day.
      // The id test covers a document the read returned but left out of its records, such as one
      // with a mismatched id field.
      if (dayInCloud || cloud.present.contains(stored.id)) continue;
      if (cloud.vanished.contains(stored.id)) {
        auto deleting = store->deleteDailyProgress(stored.date);
        co_await std::move(deleting);
      } else {
        unknownToCloud.push_back(stored);
      }
    }
    for (auto& day : unknownToCloud) {
      auto uploading = uploadDailyProgress(std::move(day));
      co_await std::move(uploading);
    }

    auto rereading = store->fetchDailyProgressHistory(DailyProgressHistoryPolicy::maxEntries);
    // Read again because the earlier list still holds the days deleted in the loop.
    auto stored = co_await std::move(rereading);
    Platform::Shared{SharedKeys::dailyProgressHistory}.set(std::move(stored));
  }

  // None means that no listener was attached, because sync is off or nobody is signed in.
  // Otherwise the caller receives the registration.
  Platform::Async<std::optional<Platform::Cloud::Registration>> startStreakListening() const override {
    auto gating = gatedUser();
    const auto userID = co_await std::move(gating);
    if (!userID) co_return std::nullopt;
    co_return attach(CloudDocuments::ownedBy(streaksCollection, *userID), "Streak", &handleStreakChange);
  }

  Platform::Async<std::optional<Platform::Cloud::Registration>> startDailyProgressListening() const override {
    auto gating = gatedUser();
    const auto userID = co_await std::move(gating);
    if (!userID) co_return std::nullopt;
    const auto calendar = Platform::Calendar::autoupdatingCurrent();
    const auto today = calendar.startOfDay(now());
    // The window starts 30 days before today, so counting today it spans 31 days. It has no upper
    // bound, so records of later days arrive as well, and its start stays fixed for as long as
    // this listener runs.
    const auto windowStart = calendar.dateByAdding(Platform::Calendar::Component::day, -listenedDays, today).value_or(today);
    auto query = CloudDocuments::ownedBy(progressCollection, *userID);
    query.where("date", Query::Operator::greaterThanOrEqual, Timestamp::fromDate(windowStart));
    co_return attach(std::move(query), "Daily progress", &handleDailyProgressChange);
  }
};

}  // namespace

// The defaults answer like an empty cloud: reads give none or an empty list, the deletion and both
// syncs finish at once, and listening gives no registration. A client that overrides none of them
// leaves the local store untouched through these calls.
Platform::Async<std::optional<Streak>> StreakFirestoreClient::fetchStreak() const { co_return std::nullopt; }
Platform::Async<std::vector<DailyProgress>> StreakFirestoreClient::fetchDailyProgressHistory(std::int64_t) const {
  co_return std::vector<DailyProgress>{};
}
Platform::Async<void> StreakFirestoreClient::deleteDailyProgresses(Platform::Date) const { co_return; }
Platform::Async<void> StreakFirestoreClient::syncLocalChanges() const { co_return; }
Platform::Async<void> StreakFirestoreClient::syncStreak() const { co_return; }
Platform::Async<std::optional<Platform::Cloud::Registration>> StreakFirestoreClient::startStreakListening() const {
  co_return std::nullopt;
}
Platform::Async<std::optional<Platform::Cloud::Registration>> StreakFirestoreClient::startDailyProgressListening() const {
  co_return std::nullopt;
}

// The live class sits in the unnamed namespace, so other code obtains it here and sees only the
// base type. Each call makes a new instance.
std::shared_ptr<StreakFirestoreClient> StreakFirestoreClient::live() { return std::make_shared<LiveStreakClient>(); }

}  // namespace Vorna
