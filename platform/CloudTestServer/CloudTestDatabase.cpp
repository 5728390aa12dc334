#include "platform/CloudTestServer/CloudTestDatabase.hpp"

#include "platform/Cloud/ProtoCodec.hpp"
#include "platform/Cloud/QueryMatcher.hpp"
#include "platform/Cloud/UpdateMask.hpp"
#include "platform/CloudTestServer/CloudTestState.hpp"

#include "google/firestore/v1/firestore.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace Platform::CloudTest {

namespace v1 = google::firestore::v1;
using Cloud::CloudError;
using Cloud::DocPath;
using Cloud::Map;
using Cloud::Query;
using Cloud::Timestamp;
using Code = CloudError::Code;

namespace {

// A path keeps its record once written: a delete only clears `exists` and raises `version`, which
// is how Listen can still report the deletion later.
struct StoredDocument {
  bool exists = false;
  Map fields;  // the last contents, kept after a delete so a resumed target can tell it matched
  Timestamp createTime;
  Timestamp updateTime;
  std::int64_t version = 0;  // of the last change, in microseconds
};

std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The cast needs the numbers of Code to be those of grpc::StatusCode.
grpc::Status status(Code code, const std::string& message) {
  return grpc::Status(static_cast<grpc::StatusCode>(code), message);
}

// Writes the version as eight bytes, highest first, for versionOf() to read back: 258 becomes six
// zero bytes, then 1 and 2.
std::string tokenOf(std::int64_t version) {
  std::string token;
  for (int shift = 56; shift >= 0; shift -= 8) {
    token.push_back(static_cast<char>((static_cast<std::uint64_t>(version) >> shift) & 0xff));
  }
  return token;
}

// Anything but eight bytes gives 0, which Listen takes as no resume point, so the target gets its
// full contents. Each byte goes through unsigned char, since a negative char would set the higher
// bits of the value.
std::int64_t versionOf(const std::string& token) {
  if (token.size() != 8) {
    return 0;
  }
  std::uint64_t value = 0;
  for (const char c : token) {
    value = (value << 8) | static_cast<unsigned char>(c);
  }
  return static_cast<std::int64_t>(value);
}

// The gRPC code a fault given as an HTTP status stands for.
Code codeOfHttpStatus(int http) {
  switch (http) {
    case 400: return Code::invalidArgument;
    case 401: return Code::unauthenticated;
    case 403: return Code::permissionDenied;
    case 404: return Code::notFound;
    case 409: return Code::aborted;
    case 429: return Code::resourceExhausted;
    case 500: return Code::internal;
    case 504: return Code::deadlineExceeded;
    // Any other status, 502 or 503 for example, counts as a service that is not available.
    default: return Code::unavailable;
  }
}

// Also false when the field is absent or not a string, so a document without an owner belongs to
// nobody.
bool ownedBy(const Map& fields, const std::string& uid) {
  const auto* owner = Cloud::QueryMatcher::fieldValue(fields, "userID");
  return owner && owner->get<std::string>() && *owner->get<std::string>() == uid;
}

}  // namespace

// What the handlers and the test's own calls share. `projectID` and `shared` never change after
// construction, so they can be read without the mutex.
struct CloudTestDatabase::State {
  explicit State(std::string project, std::shared_ptr<CloudTestState> shared_ = nullptr)
      : projectID(std::move(project)), version(nowMicros()), shared(std::move(shared_)) {}

  const std::string projectID;
  mutable std::mutex mutex;
  // One condition variable serves every kind of wait here, so wakers use notify_all and each
  // waiter tests its own condition again.
  std::condition_variable changed;
  std::map<std::string, StoredDocument> documents;  // by path within the database
  // The highest version given out, also used as the read time of answers. It starts at the current
  // time, which leaves 0 free to mean "no resume point" in Listen.
  std::int64_t version;
  const std::shared_ptr<CloudTestState> shared;
  std::map<std::string, std::string> tokens;  // ID token → uid
  // The code to answer with and how many more calls get it; at 0 the entry stays but has no
  // effect.
  std::map<Method, std::pair<Code, int>> failures;
  // A counter instead of a flag: each stream keeps the value it saw when it opened, so one call
  // reaches the streams open then and none opened later.
  int dropGeneration = 0;
  int dropAfter = -1;
  int dropAfterGeneration = 0;
  bool hold = false;
  // Permits for held commits. Each commit that goes on takes one, and a permit given while nothing
  // waits stays for the next.
  int releases = 0;
  int held = 0;
  int answersToLose = 0;  // commits applied whose answers are lost (UNAVAILABLE instead)
  bool paused = false;
  // A message count for the next stream to open, -1 for none; that stream takes it and sets it
  // back.
  int cutNextAfter = -1;
  int holdNextAfter = -1;
  bool streamIsHeld = false;
  bool streamRelease = false;
  bool holdRead = false;
  std::string holdReadOf;  // the collection whose next read is held; empty: any
  bool readIsHeld = false;
  bool readRelease = false;
  bool forceReset = false;
  bool wrongFilter = false;
  Effects effects;
  int commits = 0;
  std::map<Method, int> calls;
  std::map<std::string, int, std::less<>> queriesOf;  // RunQuery calls by collection
  std::map<std::string, int, std::less<>> writesOf;   // applied writes of a document, deletions not counted
  bool stopping = false;

  // Under the mutex.
  std::int64_t nextVersion() {
    // Adding 1 keeps versions strictly rising when the clock stands still or goes back: with 1000
    // given out and a clock at 990, the next is 1001. Listen relies on this, as it skips documents
    // whose version is not above the one it has reported.
    version = std::max(version + 1, nowMicros());
    return version;
  }
  // Faults of the shared state come first. A delay only sleeps and then falls through to the
  // failures set by failNext(), so one call can be both late and refused; the other faults answer
  // at once and leave those failures unused.
  std::optional<grpc::Status> injected(Method method) {
    if (shared) {
      const auto fault = shared->takeFault(fullName(method));
      if (fault && fault->kind == CloudTestFault::Kind::delay) {
        std::this_thread::sleep_for(fault->delay);
      } else if (fault && fault->kind == CloudTestFault::Kind::drop) {
        return status(Code::unavailable, "The connection was dropped.");
      } else if (fault) {
        return status(codeOfHttpStatus(fault->status), "An injected failure.");
      }
    }
    const auto failure = failures.find(method);
    if (failure == failures.end() || failure->second.second <= 0) {
      return std::nullopt;
    }
    failure->second.second -= 1;
    effects.refused += 1;
    return status(failure->second.first, "An injected failure.");
  }
  // Looks the bearer token up among those given to acceptToken() and asks the shared state only
  // when it is not there. Listen calls this again while its stream is open, to notice a token that
  // has stopped being valid.
  std::optional<std::string> uidOf(const grpc::ServerContext& context) const {
    const auto& metadata = context.client_metadata();
    const auto header = metadata.find("authorization");
    if (header == metadata.end()) {
      return std::nullopt;
    }
    const std::string value(header->second.data(), header->second.size());
    if (!value.starts_with("Bearer ")) {
      return std::nullopt;
    }
    const auto token = tokens.find(value.substr(7));
    if (token != tokens.end()) {
      return token->second;
    }
    if (shared) {
      if (const auto claims = shared->verifyIDToken(value.substr(7))) {
        return claims->uid;
      }
    }
    return std::nullopt;
  }
  // Under the mutex: whether a call is served, setting `uid` to its caller. It is refused without a
  // valid ID token, for another database, or with the failure injected for its method.
  std::optional<grpc::Status> admit(const grpc::ServerContext& context, Method method, std::string& uid) {
    // Counted before any check, so calls() includes refused calls.
    calls[method] += 1;
    if (shared) shared->countRequest(fullName(method));
    const auto caller = uidOf(context);
    if (!caller) {
      return status(Code::unauthenticated, "The ID token is missing or not valid.");
    }
    if (auto prefix = checkPrefix(context)) {
      return prefix;
    }
    // Commits are counted later than calls: one without a valid token or with a wrong prefix is
    // left out, one refused by an injected failure is still counted.
    if (method == Method::commit) {
      commits += 1;
    }
    uid = *caller;
    return injected(method);
  }

  // Under the mutex (taken by `lock`): a read held by holdNextRead() waits here for its release.
  void waitIfReadHeld(std::unique_lock<std::mutex>& lock, grpc::ServerContext& context, std::string_view collection) {
    if (!holdRead || (!holdReadOf.empty() && holdReadOf != collection)) {
      return;
    }
    // Cleared at once, so that only this read is held and others pass while it waits.
    // `readRelease` is reset too, so a release given before the hold has no effect.
    holdRead = false;
    readIsHeld = true;
    effects.readsHeld += 1;
    readRelease = false;
    changed.notify_all();
    while (!readRelease && !stopping && !context.IsCancelled()) {
      // A cancelled call does not notify `changed`, so the wait ends every 20 ms to look at the
      // context.
      changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    readIsHeld = false;
  }

  std::optional<grpc::Status> checkPrefix(const grpc::ServerContext& context) const {
    const auto& metadata = context.client_metadata();
    const auto header = metadata.find("google-cloud-resource-prefix");
    if (header == metadata.end() ||
        std::string(header->second.data(), header->second.size()) != Cloud::databaseName(projectID)) {
      return status(Code::invalidArgument, "The resource prefix header is missing or names another database.");
    }
    return std::nullopt;
  }
  // A null `fields` deletes. The create time is set again when a deleted document comes back, and
  // deleting an unknown path leaves a record that does not exist but carries a version.
  void apply(const std::string& path, const Map* fields, std::int64_t at) {
    auto& document = documents[path];
    const auto time = Timestamp::fromMicroseconds(at);
    if (fields) {
      if (!document.exists) {
        document.createTime = time;
      }
      document.exists = true;
      document.fields = *fields;
      document.updateTime = time;
    } else {
      document.exists = false;
    }
    document.version = at;
  }
};

// RunQuery, BatchGetDocuments and Listen build their messages under the mutex and write them after
// giving it up, so a slow client does not block the other calls.
class CloudTestDatabase::Service final : public v1::Firestore::Service {
 public:
  explicit Service(std::shared_ptr<State> state) : state_(std::move(state)) {}

  grpc::Status Commit(grpc::ServerContext* context, const v1::CommitRequest* request,
                      v1::CommitResponse* response) override {
    std::unique_lock lock(state_->mutex);
    std::string caller;
    if (auto refused = state_->admit(*context, Method::commit, caller)) {
      return *refused;
    }
    const auto* uid = &caller;
    // A held commit waits before its writes are looked at, so they are checked against the
    // documents as they are on release, not on arrival. Waiting gives up the mutex, so other calls
    // can go on.
    if (state_->hold) {
      state_->held += 1;
      state_->effects.commitsHeld += 1;
      state_->changed.notify_all();
      while (state_->releases == 0 && !state_->stopping && !context->IsCancelled()) {
        state_->changed.wait_for(lock, std::chrono::milliseconds(20));
      }
      state_->held -= 1;
      // Shutdown or cancellation ended the wait without a permit; nothing has been applied.
      if (state_->releases == 0) {
        return status(Code::unavailable, "The server is going away.");
      }
      state_->releases -= 1;
    }
    if (request->database() != Cloud::databaseName(state_->projectID)) {
      return status(Code::invalidArgument, "The commit names another database.");
    }
    // Every write is checked before any is applied: a commit is all or nothing.
    std::vector<std::pair<std::string, std::optional<Map>>> results;
    // Contents after the earlier writes of this same commit, an empty optional standing for a
    // deleted document. Through current() a later write sees them, so creating a document and then
    // updating it with exists = true passes in one commit.
    std::map<std::string, std::optional<Map>> staged;
    auto current = [&](const std::string& path) -> std::optional<Map> {
      if (const auto found = staged.find(path); found != staged.end()) {
        return found->second;
      }
      const auto stored = state_->documents.find(path);
      if (stored == state_->documents.end() || !stored->second.exists) {
        return std::nullopt;
      }
      return stored->second.fields;
    };
    for (const auto& write : request->writes()) {
      const bool isDelete = write.operation_case() == v1::Write::kDelete;
      if (!isDelete && !write.has_update()) {
        return status(Code::invalidArgument, "A write without an operation.");
      }
      DocPath path;
      try {
        path = DocPath::fromName(isDelete ? write.delete_() : write.update().name(), state_->projectID);
      } catch (const CloudError& error) {
        return status(Code::invalidArgument, error.description());
      }
      // No client may write these documents, though any caller with a valid token may read them.
      if (path.collection == "apiKeys") {
        return status(Code::permissionDenied, "Missing or insufficient permissions.");
      }
      const auto before = current(path.relative());
      if (write.has_current_document()) {
        // As the service does: a write that the document exist (or not) is refused when it does
        // not (or does), and the whole commit with it.
        const auto& condition = write.current_document();
        if (condition.condition_type_case() != v1::Precondition::kExists) {
          return status(Code::invalidArgument, "The test database checks only whether a document exists.");
        }
        if (condition.exists() && !before) {
          return status(Code::notFound, "No document to update: " + path.name(state_->projectID));
        }
        if (!condition.exists() && before) {
          return status(Code::alreadyExists, "Document already exists: " + path.name(state_->projectID));
        }
      }
      // The contents before and those after must both belong to the caller, so nobody can take
      // over a document or give one away. Deleting a missing document without a precondition
      // passes, as there is no owner to check.
      if (before && !ownedBy(*before, *uid)) {
        return status(Code::permissionDenied, "Missing or insufficient permissions.");
      }
      std::optional<Map> after;
      if (!isDelete) {
        if (write.update().ByteSizeLong() > Cloud::ProtoCodec::maximumDocumentBytes) {
          return status(Code::invalidArgument, "The document is larger than the service takes.");
        }
        auto fields = Cloud::ProtoCodec::decodeFields(write.update().fields());
        // Without a mask the update replaces the whole document. With one it changes only the
        // masked paths, starting from an empty map for a new document. The merge works on a copy,
        // so a refused commit leaves the stored fields alone.
        if (write.has_update_mask()) {
          Map merged = before.value_or(Map{});
          std::vector<std::string> mask(write.update_mask().field_paths().begin(),
                                        write.update_mask().field_paths().end());
          try {
            Cloud::UpdateMask::merge(merged, fields, mask);
          } catch (const CloudError& error) {
            return status(Code::invalidArgument, error.description());
          }
          fields = std::move(merged);
        }
        if (!ownedBy(fields, *uid)) {
          return status(Code::permissionDenied, "Missing or insufficient permissions.");
        }
        after = std::move(fields);
      }
      // `staged` keeps only the latest contents of a path, `results` one entry per write, as the
      // reply carries a result for each in request order. This copy must come before the move
      // below.
      staged[path.relative()] = after;
      results.emplace_back(path.relative(), std::move(after));
    }
    // One version for the whole commit, applied without giving up the mutex, so a stream cannot
    // see half of it.
    const auto at = state_->nextVersion();
    for (const auto& [path, fields] : results) {
      if (fields) state_->writesOf[path] += 1;
      state_->apply(path, fields ? &*fields : nullptr, at);
      Cloud::ProtoCodec::encode(Timestamp::fromMicroseconds(at), *response->add_write_results()->mutable_update_time());
    }
    Cloud::ProtoCodec::encode(Timestamp::fromMicroseconds(at), *response->mutable_commit_time());
    state_->changed.notify_all();
    // Runs after the writes are applied and the streams notified: the client gets UNAVAILABLE for
    // a commit that took effect, and a retry meets the changed documents.
    if (state_->answersToLose > 0) {
      state_->answersToLose -= 1;
      state_->effects.answersLost += 1;
      return status(Code::unavailable, "The connection was lost before the answer.");
    }
    return grpc::Status::OK;
  }

  grpc::Status RunQuery(grpc::ServerContext* context, const v1::RunQueryRequest* request,
                        grpc::ServerWriter<v1::RunQueryResponse>* writer) override {
    std::vector<v1::RunQueryResponse> responses;
    {
      std::unique_lock lock(state_->mutex);
      std::string caller;
      const auto& structured = request->structured_query();
      // Counted ahead of admit(), so queryCalls() includes refused queries.
      state_->queriesOf[structured.from_size() > 0 ? structured.from(0).collection_id() : std::string()] += 1;
      if (auto refused = state_->admit(*context, Method::runQuery, caller)) {
        return *refused;
      }
      const auto* uid = &caller;
      if (request->parent() != Cloud::documentsRoot(state_->projectID)) {
        return status(Code::invalidArgument, "The query names another database.");
      }
      Query query;
      try {
        query = Cloud::ProtoCodec::decode(request->structured_query());
      } catch (const CloudError& error) {
        return status(Code::invalidArgument, error.description());
      }
      if (!allowed(query, *uid)) {
        return status(Code::permissionDenied, "Missing or insufficient permissions.");
      }
      // The read time is the latest version and not the clock, since the result reflects the
      // changes up to that version.
      const auto readTime = Timestamp::fromMicroseconds(state_->version);
      for (const auto* match : matching(query)) {
        v1::RunQueryResponse response;
        fill(*response.mutable_document(), match->first, match->second);
        Cloud::ProtoCodec::encode(readTime, *response.mutable_read_time());
        responses.push_back(std::move(response));
      }
      // An empty result still sends one response, with a read time and no document.
      if (responses.empty()) {
        Cloud::ProtoCodec::encode(readTime, *responses.emplace_back().mutable_read_time());
      }
      // The answer is already built here, so a held query returns the documents as they were
      // before the wait, whatever is committed meanwhile.
      state_->waitIfReadHeld(lock, *context, structured.from_size() > 0 ? structured.from(0).collection_id() : std::string());
    }
    for (const auto& response : responses) {
      writer->Write(response);
    }
    return grpc::Status::OK;
  }

  grpc::Status BatchGetDocuments(grpc::ServerContext* context, const v1::BatchGetDocumentsRequest* request,
                                 grpc::ServerWriter<v1::BatchGetDocumentsResponse>* writer) override {
    std::vector<v1::BatchGetDocumentsResponse> responses;
    {
      std::unique_lock lock(state_->mutex);
      std::string caller;
      if (auto refused = state_->admit(*context, Method::batchGet, caller)) {
        return *refused;
      }
      const auto* uid = &caller;
      const auto readTime = Timestamp::fromMicroseconds(state_->version);
      std::string collection;  // of the documents read, as a held read names it
      for (const auto& name : request->documents()) {
        DocPath path;
        try {
          path = DocPath::fromName(name, state_->projectID);
        } catch (const CloudError& error) {
          return status(Code::invalidArgument, error.description());
        }
        // Ends up as the collection of the last name, which is the one compared with the name
        // given to holdNextReadOf().
        collection = path.collection;
        auto& response = responses.emplace_back();
        const auto stored = state_->documents.find(path.relative());
        // A deleted document still has a record, so `exists` must be checked as well. A missing
        // one is reported by name, while one of another owner refuses the whole call, including
        // the documents already collected.
        if (stored == state_->documents.end() || !stored->second.exists) {
          response.set_missing(name);
        } else if (path.collection != "apiKeys" && !ownedBy(stored->second.fields, *uid)) {
          return status(Code::permissionDenied, "Missing or insufficient permissions.");
        } else {
          fill(*response.mutable_found(), stored->first, stored->second);
        }
        Cloud::ProtoCodec::encode(readTime, *response.mutable_read_time());
      }
      state_->waitIfReadHeld(lock, *context, collection);
    }
    for (const auto& response : responses) {
      writer->Write(response);
    }
    return grpc::Status::OK;
  }

  grpc::Status Listen(grpc::ServerContext* context,
                      grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>* stream) override;

 private:
  // One thing a stream listens to. `members` holds the paths sent as matching and not yet as gone,
  // which lets changesSince() tell a departure from a document the target never had.
  struct Target {
    int id = 0;
    std::optional<Query> query;            // a query target
    std::set<std::string> documents;       // a documents target
    std::set<std::string> members;
  };

  // The query itself must carry the filter userID == caller. The documents found are not looked
  // at, so a query without it is refused even when every match would belong to the caller.
  bool allowed(const Query& query, const std::string& uid) const {
    if (query.collection == "apiKeys") {
      return true;
    }
    return std::any_of(query.filters.begin(), query.filters.end(), [&](const Query::Filter& filter) {
      return filter.field == "userID" && filter.op == Query::Operator::equal && filter.value.get<std::string>() &&
             *filter.value.get<std::string>() == uid;
    });
  }

  // Under the mutex: the existing documents of the query, in its order and limit.
  std::vector<const std::pair<const std::string, StoredDocument>*> matching(const Query& query) const {
    std::vector<const std::pair<const std::string, StoredDocument>*> out;
    const auto prefix = query.collection + "/";
    // The map is ordered by path, so the documents of a collection lie next to each other: for
    // "sites" the scan starts at the first key not below "sites/" and ends at the first without
    // that prefix.
    for (auto it = state_->documents.lower_bound(prefix);
         it != state_->documents.end() && it->first.starts_with(prefix); ++it) {
      if (it->second.exists && Cloud::QueryMatcher::matches(query, it->second.fields)) {
        out.push_back(&*it);
      }
    }
    std::sort(out.begin(), out.end(), [&](const auto* a, const auto* b) {
      return Cloud::QueryMatcher::comesBefore(query, a->first, a->second.fields, b->first, b->second.fields);
    });
    // Cut only after sorting, or the limit would keep the first paths instead of the first
    // results.
    if (query.limit && out.size() > static_cast<std::size_t>(*query.limit)) {
      out.resize(static_cast<std::size_t>(*query.limit));
    }
    return out;
  }

  void fill(v1::Document& out, const std::string& path, const StoredDocument& document) const {
    out.set_name(Cloud::documentsRoot(state_->projectID) + "/" + path);
    Cloud::ProtoCodec::encodeFields(document.fields, *out.mutable_fields());
    Cloud::ProtoCodec::encode(document.createTime, *out.mutable_create_time());
    Cloud::ProtoCodec::encode(document.updateTime, *out.mutable_update_time());
  }

  bool inTarget(const Target& target, const std::string& path, const StoredDocument& document) const {
    if (!document.exists) {
      return false;
    }
    if (target.query) {
      // Only direct children count. For collection "sites" the search for a slash starts at index
      // 6, so "sites/a" is in and "sites/a/pages/b", with a slash at 7, is not.
      return path.starts_with(target.query->collection + "/") &&
             path.find('/', target.query->collection.size() + 1) == std::string::npos &&
             Cloud::QueryMatcher::matches(*target.query, document.fields);
    }
    return target.documents.contains(path);
  }

  // Under the mutex: what a target hears of the documents changed after `since`.
  // A resumed target also hears of documents it may hold from before that no longer match.
  static bool concerns(const Target& target, const std::string& path) {
    if (target.query) {
      return path.starts_with(target.query->collection + "/");
    }
    return target.documents.contains(path);
  }

  // Adds a message for the documents whose version is above `since` and keeps `members` in step.
  // An `initial` target hears only of what matches. A resumed one starts with empty `members`, so
  // it hears of each changed document in its reach that does not match, even one it may never have
  // held.
  void changesSince(Target& target, std::int64_t since, bool initial, bool resume,
                    std::vector<v1::ListenResponse>& out) const {
    const auto root = Cloud::documentsRoot(state_->projectID) + "/";
    for (auto& entry : state_->documents) {
      if (entry.second.version <= since) {
        continue;
      }
      const bool matches = inTarget(target, entry.first, entry.second);
      if (matches) {
        auto& change = *out.emplace_back().mutable_document_change();
        fill(*change.mutable_document(), entry.first, entry.second);
        change.add_target_ids(target.id);
        target.members.insert(entry.first);
      } else if (!initial && (target.members.erase(entry.first) > 0 || (resume && concerns(target, entry.first)))) {
        // A document that is gone altogether is a delete; one that exists but is outside the
        // target is a remove, for instance after a field that the query filters on has changed.
        if (!entry.second.exists) {
          auto& removed = *out.emplace_back().mutable_document_delete();
          removed.set_document(root + entry.first);
          removed.add_removed_target_ids(target.id);
          Cloud::ProtoCodec::encode(Timestamp::fromMicroseconds(entry.second.version), *removed.mutable_read_time());
        } else {
          auto& removed = *out.emplace_back().mutable_document_remove();
          removed.set_document(root + entry.first);
          removed.add_removed_target_ids(target.id);
          Cloud::ProtoCodec::encode(Timestamp::fromMicroseconds(entry.second.version), *removed.mutable_read_time());
        }
      }
    }
  }

  std::shared_ptr<State> state_;
};

// Runs one stream until the client leaves, the server stops or a fault ends it. Each pass of the
// loop waits, builds messages under the mutex from new requests and newer versions, then writes
// them without it. This thread does all the writing, a second one all the reading.
grpc::Status CloudTestDatabase::Service::Listen(
    grpc::ServerContext* context, grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>* stream) {
  std::string uid;
  {
    std::unique_lock lock(state_->mutex);
    if (auto refused = state_->admit(*context, Method::listen, uid)) {
      return *refused;
    }
  }

  // Requests arrive on a reader thread of this stream and wait in an inbox.
  std::deque<v1::ListenRequest> inbox;
  bool closed = false;
  // Read() blocks, so it needs its own thread for the loop to send changes meanwhile. The lambda
  // uses this function's locals by reference, so the thread must be joined before the return;
  // `inbox` and `closed` are guarded by the state's mutex.
  std::thread reader([&] {
    v1::ListenRequest request;
    while (stream->Read(&request)) {
      std::unique_lock lock(state_->mutex);
      inbox.push_back(request);
      state_->changed.notify_all();
    }
    std::unique_lock lock(state_->mutex);
    closed = true;
    state_->changed.notify_all();
  });

  std::map<int, Target> targets;
  std::int64_t heard = 0;  // the version this stream has reported
  int dropGeneration = 0;
  int dropAfterGeneration = 0;
  int remainingBeforeDrop = -1;
  int sent = 0;  // messages this stream has sent
  int cutAt = -1;
  int holdAt = -1;
  grpc::Status result = grpc::Status::OK;
  {
    std::unique_lock lock(state_->mutex);
    // Taking the two settings puts them back to -1, so they apply to this stream alone. The
    // generations copied below make it notice only later calls of dropStreams() and
    // dropStreamsAfter().
    cutAt = std::exchange(state_->cutNextAfter, -1);
    holdAt = std::exchange(state_->holdNextAfter, -1);
    heard = state_->version;
    dropGeneration = state_->dropGeneration;
    dropAfterGeneration = state_->dropAfterGeneration;
  }
  const auto root = Cloud::documentsRoot(state_->projectID) + "/";
  // A target change without target ids is about all targets of the stream: the client now has
  // everything up to this version and can resume from the token.
  auto marker = [&](std::vector<v1::ListenResponse>& out) {
    auto& change = *out.emplace_back().mutable_target_change();
    change.set_target_change_type(v1::TargetChange::NO_CHANGE);
    change.set_resume_token(tokenOf(state_->version));
    Cloud::ProtoCodec::encode(Timestamp::fromMicroseconds(state_->version), *change.mutable_read_time());
  };
  for (;;) {
    std::vector<v1::ListenResponse> out;
    {
      std::unique_lock lock(state_->mutex);
      // The loop also goes round after 50 ms with nothing to do: cancellation does not notify
      // `changed`, and a revoked token or a new drop limit is not part of the condition. While
      // paused, requests and changes do not end the wait early.
      state_->changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
        return state_->stopping || closed || context->IsCancelled() || dropGeneration != state_->dropGeneration ||
               (!state_->paused && (!inbox.empty() || state_->version > heard));
      });
      if (state_->stopping || closed || context->IsCancelled()) {
        break;
      }
      if (dropGeneration != state_->dropGeneration) {
        state_->effects.streamsDropped += 1;
        result = status(Code::unavailable, "The stream was dropped.");
        break;
      }
      if (!state_->uidOf(*context)) {
        result = status(Code::unauthenticated, "The ID token is no longer valid.");
        break;
      }
      if (dropAfterGeneration != state_->dropAfterGeneration) {
        dropAfterGeneration = state_->dropAfterGeneration;
        remainingBeforeDrop = state_->dropAfter;
      }
      // `heard` and the inbox stay as they are during a pause, so what piles up is handled in the
      // first pass afterwards, with only the latest contents of each document.
      if (state_->paused) {
        continue;
      }
      // Set by an accepted target or a newer version; removing a target alone brings no marker.
      bool answered = false;
      while (!inbox.empty()) {
        auto request = std::move(inbox.front());
        inbox.pop_front();
        if (request.target_change_case() == v1::ListenRequest::kRemoveTarget) {
          targets.erase(request.remove_target());
          auto& change = *out.emplace_back().mutable_target_change();
          change.set_target_change_type(v1::TargetChange::REMOVE);
          change.add_target_ids(request.remove_target());
          continue;
        }
        if (request.target_change_case() != v1::ListenRequest::kAddTarget) {
          continue;
        }
        const auto& add = request.add_target();
        Target target;
        target.id = add.target_id();
        // Refuses this target alone with a REMOVE that carries a cause, while the stream and its
        // other targets go on. The code after a refusal must `continue`, so that the target is
        // never stored.
        auto refuse = [&](Code code, const std::string& message) {
          auto& change = *out.emplace_back().mutable_target_change();
          change.set_target_change_type(v1::TargetChange::REMOVE);
          change.add_target_ids(target.id);
          change.mutable_cause()->set_code(static_cast<int>(code));
          change.mutable_cause()->set_message(message);
        };
        if (add.has_query()) {
          try {
            target.query = Cloud::ProtoCodec::decode(add.query().structured_query());
          } catch (const CloudError& error) {
            refuse(Code::invalidArgument, error.description());
            continue;
          }
          if (!allowed(*target.query, uid)) {
            refuse(Code::permissionDenied, "Missing or insufficient permissions.");
            continue;
          }
        } else {
          bool denied = false;
          for (const auto& name : add.documents().documents()) {
            if (!name.starts_with(root)) {
              denied = true;
              break;
            }
            const auto path = name.substr(root.size());
            const auto stored = state_->documents.find(path);
            // A document that does not exist has no owner and may be watched; a single one owned
            // by somebody else refuses the whole target.
            if (stored != state_->documents.end() && stored->second.exists && !path.starts_with("apiKeys/") &&
                !ownedBy(stored->second.fields, uid)) {
              denied = true;
            }
            target.documents.insert(path);
          }
          if (denied) {
            refuse(Code::permissionDenied, "Missing or insufficient permissions.");
            continue;
          }
        }
        // The token holds the version the client last had. With none, or one of the wrong length,
        // `since` is 0 and the target gets all its matching documents; a token for 1000 brings
        // only what changed at 1001 or later.
        auto since = add.resume_type_case() == v1::Target::kResumeToken ? versionOf(add.resume_token()) : 0;
        {
          auto& change = *out.emplace_back().mutable_target_change();
          change.set_target_change_type(v1::TargetChange::ADD);
          change.add_target_ids(target.id);
        }
        // Waits for a target that resumes and leaves fresh ones alone. RESET tells the client to
        // drop what it held, so `since` goes to 0 and the full contents follow.
        if (since > 0 && state_->forceReset) {
          state_->forceReset = false;
          state_->effects.resets += 1;
          auto& change = *out.emplace_back().mutable_target_change();
          change.set_target_change_type(v1::TargetChange::RESET);
          change.add_target_ids(target.id);
          since = 0;
        }
        changesSince(target, since, since == 0, since > 0, out);
        if (state_->wrongFilter) {
          state_->wrongFilter = false;
          state_->effects.wrongFilters += 1;
          auto& filter = *out.emplace_back().mutable_filter();
          filter.set_target_id(target.id);
          // One more than the members counted here, so the two cannot agree.
          filter.set_count(static_cast<int>(target.members.size()) + 1);
        }
        {
          // CURRENT has to follow the documents, as it tells the client that the target has caught
          // up with the version in the token.
          auto& change = *out.emplace_back().mutable_target_change();
          change.set_target_change_type(v1::TargetChange::CURRENT);
          change.add_target_ids(target.id);
          change.set_resume_token(tokenOf(state_->version));
        }
        targets[target.id] = std::move(target);
        answered = true;
      }
      // `heard` moves only after the last target has been served, so none of them misses a change.
      if (state_->version > heard) {
        for (auto& [id, target] : targets) {
          changesSince(target, heard, false, false, out);
        }
        heard = state_->version;
        answered = true;
      }
      if (answered) {
        marker(out);
      }
    }
    bool dropped = false;
    for (const auto& response : out) {
      // Checked before each write: cutNextStreamAfter(2) lets two messages out (`sent` goes 0, 1,
      // 2) and drops the stream when a third is due. At -1 `cutAt` never equals `sent`.
      if (remainingBeforeDrop == 0 || sent == cutAt) {
        dropped = true;
        break;
      }
      // Holds the stream once, before the message with this index and so after that many have gone
      // out. `out` is already built and does not change with commits made meanwhile.
      if (sent == holdAt) {
        std::unique_lock lock(state_->mutex);
        state_->streamIsHeld = true;
        state_->streamRelease = false;
        state_->changed.notify_all();
        while (!state_->streamRelease && !state_->stopping && !context->IsCancelled()) {
          state_->changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        state_->streamIsHeld = false;
        holdAt = -1;
      }
      sent += 1;
      if (!stream->Write(response)) {
        dropped = true;
        break;
      }
      if (remainingBeforeDrop > 0) {
        remainingBeforeDrop -= 1;
      }
    }
    // A limit from dropStreamsAfter() ends the stream as soon as the last allowed message is
    // written, without waiting for another.
    if (dropped || remainingBeforeDrop == 0) {
      state_->effects.streamsDropped += 1;
      result = status(Code::unavailable, "The stream was dropped.");
      break;
    }
  }
  // Cancelling makes the reader's blocked Read() return false; without it join() could wait as
  // long as the client keeps the stream open.
  context->TryCancel();
  reader.join();
  return result;
}

struct CloudTestDatabase::Server {
  std::unique_ptr<grpc::Server> server;
  int port = 0;
};

// Members are initialized in the order the class declares them, so state_ has to be declared ahead
// of service_, which is built from it.
CloudTestDatabase::CloudTestDatabase(std::string projectID)
    : state_(std::make_shared<State>(std::move(projectID))), service_(std::make_unique<Service>(state_)) {
  start(0);
}

// `shared` must not be null, as the project comes from its options. Through it the server also
// accepts the ID tokens which that state verifies, and takes its faults.
CloudTestDatabase::CloudTestDatabase(std::shared_ptr<CloudTestState> shared, int port)
    : state_(std::make_shared<State>(shared->options().projectID, shared)), service_(std::make_unique<Service>(state_)) {
  start(port);
}

CloudTestDatabase::~CloudTestDatabase() {
  {
    // The waiting handlers are told to stop first, because Wait() returns only when the running
    // calls have finished. A deadline of now makes Shutdown() cancel those still open.
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
  }
  server_->server->Shutdown(std::chrono::system_clock::now());
  server_->server->Wait();
}

void CloudTestDatabase::start(int port) {
  // Made before the builder, which gets the address of `port` and writes the bound port there.
  // Asking for port 0 lets the system choose a free one; a 0 afterwards means that binding failed.
  server_ = std::make_unique<Server>();
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::InsecureServerCredentials(), &server_->port);
  builder.RegisterService(service_.get());
  server_->server = builder.BuildAndStart();
  if (!server_->server || server_->port == 0) {
    throw CloudError(Code::unavailable, "The test database cannot listen on 127.0.0.1.");
  }
}

void CloudTestDatabase::restart() {
  // Read before start() replaces server_, so that clients find the new server at the same address.
  // Documents, tokens, counts and pending faults stay in the state.
  const int port = server_->port;
  {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
  }
  server_->server->Shutdown(std::chrono::system_clock::now());
  server_->server->Wait();
  {
    std::unique_lock lock(state_->mutex);
    // Cleared only after Wait(), when no old handler is left that could miss the flag and go on
    // waiting.
    state_->stopping = false;
  }
  start(port);
}

int CloudTestDatabase::port() const { return server_->port; }
std::string CloudTestDatabase::url() const { return "http://127.0.0.1:" + std::to_string(server_->port); }
const std::string& CloudTestDatabase::projectID() const { return state_->projectID; }

void CloudTestDatabase::acceptToken(const std::string& idToken, const std::string& uid) {
  std::unique_lock lock(state_->mutex);
  state_->tokens[idToken] = uid;
}

// Open streams look their token up again on each pass and end as unauthenticated, unless the
// shared state still verifies it.
void CloudTestDatabase::revokeToken(const std::string& idToken) {
  std::unique_lock lock(state_->mutex);
  state_->tokens.erase(idToken);
  state_->changed.notify_all();
}

// Goes past the ownership check of Commit and past its counts, so writesOf() and commitCalls() do
// not move. Streams hear of the change as they do of a commit.
void CloudTestDatabase::putDocument(const DocPath& path, const Map& fields) {
  std::unique_lock lock(state_->mutex);
  state_->apply(path.relative(), &fields, state_->nextVersion());
  state_->changed.notify_all();
}

// Takes a new version even when there is no such document.
void CloudTestDatabase::deleteDocument(const DocPath& path) {
  std::unique_lock lock(state_->mutex);
  state_->apply(path.relative(), nullptr, state_->nextVersion());
  state_->changed.notify_all();
}

std::optional<Map> CloudTestDatabase::document(const DocPath& path) const {
  std::unique_lock lock(state_->mutex);
  const auto stored = state_->documents.find(path.relative());
  if (stored == state_->documents.end() || !stored->second.exists) {
    return std::nullopt;
  }
  return stored->second.fields;
}

std::map<std::string, Map> CloudTestDatabase::documents(std::string_view collection) const {
  std::unique_lock lock(state_->mutex);
  std::map<std::string, Map> found;
  const std::string prefix = std::string(collection) + "/";
  for (const auto& [path, stored] : state_->documents) {
    // Only direct children, keyed by the rest of the path: for "sites", "sites/a" comes back as
    // "a" and "sites/a/pages/b" is left out.
    if (!stored.exists || !path.starts_with(prefix) || path.find('/', prefix.size()) != std::string::npos) continue;
    found.emplace(path.substr(prefix.size()), stored.fields);
  }
  return found;
}

std::int64_t CloudTestDatabase::version() const {
  std::unique_lock lock(state_->mutex);
  return state_->version;
}

int CloudTestDatabase::commitCalls() const {
  std::unique_lock lock(state_->mutex);
  return state_->commits;
}

int CloudTestDatabase::calls(Method method) const {
  std::unique_lock lock(state_->mutex);
  const auto found = state_->calls.find(method);
  return found == state_->calls.end() ? 0 : found->second;
}

int CloudTestDatabase::queryCalls(std::string_view collection) const {
  std::unique_lock lock(state_->mutex);
  // The map's transparent comparison lets find() take the string_view without building a string.
  const auto found = state_->queriesOf.find(collection);
  return found == state_->queriesOf.end() ? 0 : found->second;
}

std::map<std::string, int, std::less<>> CloudTestDatabase::queryCallsByCollection() const {
  std::unique_lock lock(state_->mutex);
  return state_->queriesOf;
}

// Clears the counts by method and by collection; commitCalls(), writesOf() and effects() keep
// theirs.
void CloudTestDatabase::resetCalls() {
  std::unique_lock lock(state_->mutex);
  state_->calls.clear();
  state_->queriesOf.clear();
  if (state_->shared) state_->shared->resetRequestCounts();
}

std::string CloudTestDatabase::fullName(Method method) {
  // The value of Method is the index, so the names must stand in the order of the enum, and a new
  // method needs its name here.
  static constexpr std::array<std::string_view, 4> names{"Commit", "RunQuery", "BatchGetDocuments", "Listen"};
  return std::string("/google.firestore.v1.Firestore/") + std::string(names[static_cast<std::size_t>(method)]);
}

// Replaces what was set for the method before and does not add to it; a count of 0 switches it
// off.
void CloudTestDatabase::failNext(Method method, Code code, int count) {
  std::unique_lock lock(state_->mutex);
  state_->failures[method] = {code, count};
}

// Only commits that are applied use this up; refused ones do not.
void CloudTestDatabase::loseNextCommitAnswers(int count) {
  std::unique_lock lock(state_->mutex);
  state_->answersToLose = count;
}

void CloudTestDatabase::dropStreams() {
  std::unique_lock lock(state_->mutex);
  state_->dropGeneration += 1;
  state_->changed.notify_all();
}

// Counts from the moment an open stream notices the call, not from its start: with 3, a stream
// that has sent 10 messages ends after 13.
void CloudTestDatabase::dropStreamsAfter(int messages) {
  std::unique_lock lock(state_->mutex);
  state_->dropAfter = messages;
  state_->dropAfterGeneration += 1;
  state_->changed.notify_all();
}

void CloudTestDatabase::holdCommits(bool hold) {
  std::unique_lock lock(state_->mutex);
  state_->hold = hold;
  // Held commits wait for permits and not for `hold`, so ending the hold gives one to each: two
  // waiting commits get two.
  if (!hold) {
    state_->releases += state_->held;
  }
  state_->changed.notify_all();
}

// Without a held commit the permit is kept, and the next one to be held passes without waiting.
void CloudTestDatabase::releaseOneCommit() {
  std::unique_lock lock(state_->mutex);
  state_->releases += 1;
  state_->changed.notify_all();
}

int CloudTestDatabase::heldCommits() const {
  std::unique_lock lock(state_->mutex);
  return state_->held;
}

void CloudTestDatabase::pauseWatch(bool paused) {
  std::unique_lock lock(state_->mutex);
  state_->paused = paused;
  state_->changed.notify_all();
}

void CloudTestDatabase::cutNextStreamAfter(int messages) {
  std::unique_lock lock(state_->mutex);
  state_->cutNextAfter = messages;
}

void CloudTestDatabase::holdNextStreamAfter(int messages) {
  std::unique_lock lock(state_->mutex);
  state_->holdNextAfter = messages;
}

bool CloudTestDatabase::streamHeld() const {
  std::unique_lock lock(state_->mutex);
  return state_->streamIsHeld;
}

// Works only on a stream that is held now, because the flag is cleared when a hold begins.
void CloudTestDatabase::releaseStream() {
  std::unique_lock lock(state_->mutex);
  state_->streamRelease = true;
  state_->changed.notify_all();
}

int CloudTestDatabase::writesOf(std::string_view path) const {
  std::unique_lock lock(state_->mutex);
  const auto found = state_->writesOf.find(path);
  return found == state_->writesOf.end() ? 0 : found->second;
}

void CloudTestDatabase::holdNextRead() { holdNextReadOf({}); }

// Replaces a request still pending. An empty name takes the next read of either kind, query or
// batch get.
void CloudTestDatabase::holdNextReadOf(std::string collection) {
  std::unique_lock lock(state_->mutex);
  state_->holdRead = true;
  state_->holdReadOf = std::move(collection);
}

bool CloudTestDatabase::readHeld() const {
  std::unique_lock lock(state_->mutex);
  return state_->readIsHeld;
}

void CloudTestDatabase::releaseRead() {
  std::unique_lock lock(state_->mutex);
  state_->readRelease = true;
  state_->changed.notify_all();
}

// Stays set until a target arrives with a resume token that reads as a version above 0.
void CloudTestDatabase::forceResetOnResume() {
  std::unique_lock lock(state_->mutex);
  state_->forceReset = true;
}

// Faults are counted when they strike, not when they are set, so failNext() alone changes nothing
// here.
CloudTestDatabase::Effects CloudTestDatabase::effects() const {
  std::unique_lock lock(state_->mutex);
  return state_->effects;
}

// Used up by the next accepted target, fresh or resumed.
void CloudTestDatabase::wrongExistenceFilterOnce() {
  std::unique_lock lock(state_->mutex);
  state_->wrongFilter = true;
}

}  // namespace Platform::CloudTest
