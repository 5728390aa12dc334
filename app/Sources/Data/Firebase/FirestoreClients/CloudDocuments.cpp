/*
 * Holds the steps the cloud clients share when they read, delete or partly write a user's
 * documents. Queries are built by narrowing a collection to its owner, run against the database
 * looked up at each call, and their results fed to deletes that run one at a time. A delete that
 * is still queued after its wait counts as done, while a rejected one that carries an error stops
 * the loop. Two further helpers sort errors into words fit for a log and recognise a listener's
 * ordinary end.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"

#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudSyncGate.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "platform/Cloud/CloudError.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/TypeName.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna::CloudDocuments {

// The shared pointer lets a caller keep the database alive across its own suspensions.
std::shared_ptr<Platform::Cloud::Database> database() {
  const auto platform = Platform::Dependency<CloudPlatformKey>{}();
  if (!platform || !platform->database) {
    auto problem = GoogleServiceInfo::current().configurationProblem();
    // Covers settings that report no problem although the database is still absent, so the error
    // never carries an empty text.
    if (problem.empty()) problem = "The cloud database could not be opened.";
    throw Platform::Cloud::CloudError(Platform::Cloud::CloudError::Code::unavailable, std::move(problem));
  }
  return platform->database;
}

// The tests run from the cloud error to broader kinds, and the first match decides. A case-named
// error that is not a FirestoreError gives its bare case name, without a type in front.
std::string failureKind(const std::exception& error) {
  if (const auto* cloud = dynamic_cast<const Platform::Cloud::CloudError*>(&error)) {
    return "CloudError." + std::string(Platform::enumCaseName(cloud->code()));
  }
  if (const auto* named = dynamic_cast<const Platform::CaseNamedError*>(&error)) {
    if (dynamic_cast<const FirestoreError*>(&error)) return "FirestoreError." + std::string(named->caseName());
    return std::string(named->caseName());
  }
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
  return "an error of another kind";
}

// A null `error` gives false, so an end without an error is left to the caller.
bool listenerClosedHere(const Platform::Cloud::CloudError* error, std::string_view listener) {
  if (!error || error->code() != Platform::Cloud::CloudError::Code::cancelled) return false;
  static const Platform::Logger logger{"CloudDocuments"};
  logger.debug("The {} listener was closed", Platform::pub(std::string(listener)));
  return true;
}

Platform::Cloud::Query ownedBy(std::string collection, const std::string& userID) {
  Platform::Cloud::Query query{.collection = std::move(collection)};
  query.where("userID", Platform::Cloud::Query::Operator::equal, userID);
  return query;
}

Platform::Cloud::Query ownedRecord(std::string collection, const std::string& userID, const std::string& id) {
  auto query = ownedBy(std::move(collection), userID);
  // Both filters must hold, so another user's document with the same "id" field is not found.
  query.where("id", Platform::Cloud::Query::Operator::equal, id);
  return query;
}

Platform::Async<void> deleteMatching(Platform::Cloud::Query query) {
  auto reading = database()->get(std::move(query));
  auto deleting = deleteFound(co_await std::move(reading));
  co_await std::move(deleting);
}

// `found` is taken by value so that it lives in the coroutine's frame: the loop refers into it
// across each wait.
Platform::Async<void> deleteFound(Platform::Cloud::QuerySnapshot found) {
  const auto db = database();
  for (const auto& document : found.documents) {
    auto removing = db->remove(document.path, std::chrono::seconds(10));
    const auto outcome = co_await std::move(removing);
    using Kind = Platform::Cloud::DeleteOutcome::Kind;
    if (outcome.kind == Kind::stillQueued) {
      Platform::Logger{"FirestoreClient"}.info("The delete of {} {} waits for the connection",
                                               Platform::pub(document.path.collection), Platform::priv(document.path.id));
    } else if (outcome.kind == Kind::rejected && outcome.error) {
      throw *outcome.error;
    }
  }
}

Platform::Async<void> deleteOtherDocuments(std::string collection, std::string userID) {
  const auto db = database();
  auto reading = db->get(ownedBy(std::move(collection), userID));
  const auto snapshot = co_await std::move(reading);
  for (const auto& other : snapshot.documents) {
    // The document named after the user is the one kept. For user "u1", documents "u1" and "x7"
    // leave "u1" and delete "x7".
    if (other.path.id == userID) continue;
    auto removing = db->remove(other.path, std::chrono::seconds(10));
    const auto outcome = co_await std::move(removing);
    if (outcome.kind == Platform::Cloud::DeleteOutcome::Kind::rejected && outcome.error) throw *outcome.error;
  }
}

Platform::Async<void> setIndexWhereHeld(std::string collection, std::string id, std::int64_t index) {
  auto gate = CloudSyncGate::syncingUserID();
  const auto userID = co_await std::move(gate);
  if (!userID) co_return;
  const auto db = database();
  // `collection` and `id` are copied here because the write below still needs them; only there are
  // they moved.
  auto reading = db->get(ownedRecord(collection, *userID, id));
  const auto held = co_await std::move(reading);
  if (held.documents.empty()) co_return;
  Platform::Cloud::Map fields{{"index", index}, {"userID", *userID}};
  // The document can vanish between the read and this write, so `mustExist` is asked for as well
  // as the check above. The read matches the "id" field, whereas the write addresses the document
  // by its name, so the two must agree.
  auto writing = db->set(Platform::Cloud::DocPath(std::move(collection), std::move(id)), std::move(fields),
                         Platform::Cloud::SetOptions{.merge = true, .mustExist = true});
  co_await std::move(writing);
}

}  // namespace Vorna::CloudDocuments
