/*
 * Describes the project document to the shared record client and puts the project interface in
 * front of it. ProjectTraits supplies the collection name, the coding, the sealing and the calls
 * into the local project database; SyncedRecordClient works through these, and LiveProjectClient
 * forwards to it. Only the index upload goes around it, straight to CloudDocuments.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SyncedRecordClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// The project's completion date and the dates of the tasks it carries.
#define VORNA_PROJECT_DATE_KEYS                                                                         \
  {"completionDate", "creationDate", "deadline", "deletionDate", "endDate", "endRepeatDate", "lastRepeatDate", \
   "reminder", "startDate", "updatedAt", "createdAt"}

// A document of "projects": the project's own fourteen keys ("completionDate" only when set, and
// the tasks it carries in the task document form), colour, icon, notes and title sealed.
struct ProjectTraits {
  using Record = ZelCore::Project;
  using Stored = SDProject;
  static constexpr const char* collection = "projects";
  static constexpr const char* category = "ProjectFirestoreClient";
  static constexpr const char* noun = "project";
  static constexpr bool noCodeIsQuiet = false;

  // The date keys are matched at any depth, so the dates of tasks inside the project become
  // timestamps too. A number under "deadline" turns into a timestamp, while an integer 3 under an
  // unlisted key stays the integer 3.
  static Platform::Cloud::Map encode(const Record& project) {
    return RecordDocument::fields(project.toJson(), VORNA_PROJECT_DATE_KEYS);
  }
  // Needs the same key list as encode: a listed key that holds neither a timestamp nor null makes
  // RecordDocument throw wrongType, and the whole project then fails to decode.
  static Record decode(const Platform::Cloud::Map& fields) {
    return Record::decode(RecordDocument::record(fields, VORNA_PROJECT_DATE_KEYS));
  }
  // Like open, this takes the record by reference to change it in place, so whoever still needs
  // the readable form must pass a copy.
  static void seal(Record& project, const std::string& code) { project.encryptFields(code); }
  static void open(Record& project, const std::string& code) { project.decryptFields(code); }
  static bool isSealed(const Record& project) { return project.isEncrypted; }
  static bool neverSynced(const std::string& id) { return id == "inbox" || id == "completed" || id == "deleted"; }
  // Goes by a flag of the record itself, whereas neverSynced needs just the id and so also works
  // where no record is at hand.
  static bool spared(const Record& project) { return project.baseProject; }

  // fetchAll already yields this record type, so the step from the local form to the cloud's
  // changes nothing.
  static Record fromLocal(const Record& record) { return record; }
  static Platform::Async<Platform::IdentifiedArray<Record>> fetchAll() {
    return Platform::Dependency<DataManagerKey>{}().projectDB->fetchAllProjects();
  }
  static Platform::Async<void> applyRemote(Record project) {
    return Platform::Dependency<DataManagerKey>{}().projectDB->applyRemoteProject(std::move(project));
  }
  static constexpr const auto& shown = SharedKeys::allProjects;  // what the windows show of the kind
};

#undef VORNA_PROJECT_DATE_KEYS

using Projects = SyncedRecordClient<ProjectTraits>;

class LiveProjectClient final : public ProjectFirestoreClient {
 public:
  Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string id) const override {
    return Projects::fetchOne(std::move(id));
  }
  Platform::Async<void> uploadProject(ZelCore::Project project) const override { return Projects::upload(std::move(project)); }
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    // Ends before any cloud call for a base project, in keeping with the rule that built-in lists
    // are never written.
    if (ProjectDatabase::isBaseProjectID(id)) co_return;
    // Touches only a document the cloud already holds, so reordering cannot bring back a project
    // that was deleted there.
    auto writing = CloudDocuments::setIndexWhereHeld("projects", std::move(id), index);
    co_await std::move(writing);
  }
  Platform::Async<void> deleteProject(std::string id) const override { return Projects::remove(std::move(id)); }
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    return Projects::listen();
  }
  Platform::Async<void> syncProjects() const override { return Projects::sync(); }
  Platform::Async<std::vector<ZelCore::Project>> fetchProjects() const override { return Projects::fetchAll(); }
};

}  // namespace

// A client that keeps this base form reports no projects whatever the cloud holds, so an empty
// list from it says nothing about the user's data.
Platform::Async<std::vector<ZelCore::Project>> ProjectFirestoreClient::fetchProjects() const {
  co_return std::vector<ZelCore::Project>{};
}

std::shared_ptr<ProjectFirestoreClient> ProjectFirestoreClient::live() { return std::make_shared<LiveProjectClient>(); }

}  // namespace Vorna
