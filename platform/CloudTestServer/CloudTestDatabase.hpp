#pragma once

#include "platform/Cloud/CloudError.hpp"
#include "platform/Cloud/DocPath.hpp"
#include "platform/Cloud/Value.hpp"

#include <cstdint>
#include <map>
#include <string_view>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class CloudTestState;
}

namespace Platform::CloudTest {

// The database half of the cloud fake: a gRPC server of our own .proto on 127.0.0.1 (port 0,
// plaintext) holding documents with create and update times, deletions with their versions, and
// commit versions rising in microseconds. Every call must carry a known ID token; only the user
// in a document's "userID" reads, writes or deletes it; "apiKeys" is read-only; documents over
// the size limit are refused. Its listen engine sends each target's initial state, changes,
// CURRENT, a consistent-point marker after each commit and resume tokens, and on resume only what
// changed. The control calls inject the faults the client's tests need.
class CloudTestDatabase {
 public:
  enum class Method { commit, runQuery, batchGet, listen };

  explicit CloudTestDatabase(std::string projectID);
  // The database half beside the web half: it takes the ID tokens `shared` signs, and the faults
  // set there for a method's full name ("/google.firestore.v1.Firestore/Commit").
  explicit CloudTestDatabase(std::shared_ptr<CloudTestState> shared, int port = 0);
  ~CloudTestDatabase();
  CloudTestDatabase(const CloudTestDatabase&) = delete;
  CloudTestDatabase& operator=(const CloudTestDatabase&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>", the form of the database address setting.
  std::string url() const;
  const std::string& projectID() const;

  // ID tokens the server takes besides the shared state's, each for one user.
  void acceptToken(const std::string& idToken, const std::string& uid);
  void revokeToken(const std::string& idToken);

  // Writes as another device would: a commit of its own, heard by every listener.
  void putDocument(const Cloud::DocPath& path, const Cloud::Map& fields);
  void deleteDocument(const Cloud::DocPath& path);
  std::optional<Cloud::Map> document(const Cloud::DocPath& path) const;
  // Every existing document of a top-level collection, by id.
  std::map<std::string, Cloud::Map> documents(std::string_view collection) const;
  // The latest commit version, in microseconds since 1970.
  std::int64_t version() const;
  int commitCalls() const;
  // The calls of a method since the start or the last resetCalls(), refused ones included (with
  // a shared state, its requestCounts() hold them too, by the method's full name).
  int calls(Method method) const;
  // The RunQuery calls of one collection (its last path segment, "tasks") since the same reset.
  int queryCalls(std::string_view collection) const;
  std::map<std::string, int, std::less<>> queryCallsByCollection() const;
  // The commits since the start that wrote the document at `path` ("tasks/T1"), whoever sent
  // them; its deletions are not counted.
  int writesOf(std::string_view path) const;
  void resetCalls();
  static std::string fullName(Method method);

  // Faults.
  void failNext(Method method, Cloud::CloudError::Code code, int count);
  // The next commits are applied and heard by every listener, but their callers get UNAVAILABLE,
  // as when the connection breaks before the answer: the client sends them again.
  void loseNextCommitAnswers(int count);
  void dropStreams();                        // ends every listen stream now, UNAVAILABLE
  void dropStreamsAfter(int messages);       // ... after each stream sends that many more
  void holdCommits(bool hold);               // held commits wait until released, one at a time
  void releaseOneCommit();
  int heldCommits() const;
  // The next listen stream opened after the call sends that many messages, then is cut
  // (UNAVAILABLE), or then waits until releaseStream() before sending the rest.
  void cutNextStreamAfter(int messages);
  void holdNextStreamAfter(int messages);
  bool streamHeld() const;
  void releaseStream();
  // The next RunQuery or BatchGetDocuments reads its answer at once, then waits until
  // releaseRead() before sending it: a slow read, while other writes land.
  void holdNextRead();
  // ... the next read of that collection ("deletions"), letting the others through.
  void holdNextReadOf(std::string collection);
  bool readHeld() const;
  void releaseRead();
  void pauseWatch(bool paused);              // listen streams send nothing while paused
  void forceResetOnResume();                 // the next resumed target is RESET and sent whole
  void wrongExistenceFilterOnce();           // the next CURRENT is preceded by a wrong count
  // How often the faults above took effect since the start (not only how often they were asked
  // for): calls refused by failNext(), commit answers lost, commits and reads held, streams
  // dropped, targets reset on resume, wrong counts sent.
  struct Effects {
    int refused = 0;
    int answersLost = 0;
    int commitsHeld = 0;
    int readsHeld = 0;
    int streamsDropped = 0;
    int resets = 0;
    int wrongFilters = 0;
  };
  Effects effects() const;
  // Stops both halves' database server and starts it again on the same port with the same state.
  void restart();

 private:
  struct State;
  class Service;
  std::shared_ptr<State> state_;
  std::unique_ptr<Service> service_;
  struct Server;
  std::unique_ptr<Server> server_;
  void start(int port);
};

}  // namespace Platform::CloudTest
