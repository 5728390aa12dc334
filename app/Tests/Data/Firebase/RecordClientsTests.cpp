/*
 * Checks how projects, areas, sections and tags travel between this device and the cloud. The
 * format tests turn fixed documents into records and back without any server. The others run the
 * live clients against the test server: uploads under each missing condition, pulls that must
 * decide between deleting and uploading, and listeners that pick up another device's work. Uploads
 * are queued, so a test waits for pending writes before it reads the server's documents. Texts are
 * read back through the recovery code.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna::CloudTesting {
namespace {

using Platform::Cloud::Array;
using Platform::Cloud::Timestamp;
using Platform::Cloud::Value;

ZelCore::Project makeProject(const std::string& id, const std::string& title) {
  return ZelCore::Project("A1", false, "FF0000", std::nullopt, "", "folder", id, 0, false, false, "", {}, title);
}
// The flag marks an area whose changes still wait for their upload, which protects it when a pull
// finds it missing from the cloud.
ZelCore::Area makeArea(const std::string& id, const std::string& title, bool hadChanges = false) {
  ZelCore::Area area("0000FF", "", "tray", id, 1, true, false, title);
  area.hadChanges = hadChanges;
  return area;
}
ZelCore::ProjectSection makeSection(const std::string& id, const std::string& title) {
  return ZelCore::ProjectSection("00FF00", false, id, 0, false, "P1", title);
}
ZelCore::UserTag makeTag(const std::string& id, const std::string& name) {
  return ZelCore::UserTag(id, name, "FF00FF", Platform::Date(800'000'000));
}

// Golden documents as other devices write them read and write back key for key.
TEST(RecordDocumentFormats, GoldenDocumentsPassBothWays) {
  const Map project{{"areaID", "A1"},        {"baseProject", false},  {"color", "c2VhbGVk"},
                    {"completionDate", Timestamp{1'700'000'000, 0}}, {"userID", "u1"},
                    {"hadChanges", true},    {"icon", "c2VhbGVk"},    {"id", "P1"},
                    {"index", std::int64_t{2}}, {"isCompleted", true}, {"isEncrypted", true},
                    {"notes", "c2VhbGVk"},   {"tasks", Array{}},      {"title", "c2VhbGVk"}};
  // The document becomes JSON, then a project, then JSON and a document again, and must come out
  // equal. The date key is named on both ways, since JSON has no timestamp kind and the conversion
  // has to be told which field is one.
  EXPECT_EQ(RecordDocument::fields(ZelCore::Project::decode(RecordDocument::record(project, {"completionDate"})).toJson(),
                                   {"completionDate"}),
            project);
  const Map area{{"color", "c2VhbGVk"}, {"userID", "u1"}, {"hadChanges", false}, {"icon", "c2VhbGVk"},
                 {"id", "A1"},          {"index", std::int64_t{1}}, {"isExpanded", true}, {"isEncrypted", true},
                 {"title", "c2VhbGVk"}};
  EXPECT_EQ(RecordDocument::fields(ZelCore::Area::decode(RecordDocument::record(area, {})).toJson(), {}), area);
  const Map section{{"color", "00FF00"},     {"hadChanges", false}, {"id", "S1"},  {"index", std::int64_t{3}},
                    {"isEncrypted", true}, {"projectID", "P1"},   {"title", "c2VhbGVk"}, {"userID", "u1"}};
  EXPECT_EQ(RecordDocument::fields(ZelCore::ProjectSection::decode(RecordDocument::record(section, {})).toJson(), {}),
            section);
  // The timestamp's second part, 5000, must survive as well; a decode that kept whole seconds only
  // would fail the comparison.
  const Map tag{{"id", "T1"},          {"userID", "u1"}, {"name", "c2VhbGVk"}, {"color", "FF00FF"},
                {"createdAt", Timestamp{1'700'000'000, 5000}}, {"isEncrypted", true}};
  EXPECT_EQ(TagDocument::decode(tag).encode(), tag);
  // The update time is optional: the tag above has none and must not gain one, while this one must
  // keep it.
  Map tagWithUpdate = tag;
  tagWithUpdate.emplace("updatedAt", Timestamp{1'700'000'100, 0});
  EXPECT_EQ(TagDocument::decode(tagWithUpdate).encode(), tagWithUpdate);
  Map mistyped = tag;
  mistyped["createdAt"] = 1'700'000'000.0;  // a number is no timestamp
  EXPECT_THROW((void)TagDocument::decode(mistyped), Platform::JsonError);
}

// A key the program does not know is left out whatever its value kind, also one kind no record
// holds, alone, in a list or in a map; a known date key of another kind still makes the document
// unreadable.
TEST(RecordDocumentFormats, UnknownKeysOfEveryValueKindAreIgnored) {
  const Map section{{"color", "00FF00"},     {"hadChanges", false}, {"id", "S1"},  {"index", std::int64_t{3}},
                    {"isEncrypted", true}, {"projectID", "P1"},   {"title", "c2VhbGVk"}, {"userID", "u1"}};
  const std::vector<std::pair<const char*, Value>> foreign = {
      {"bytes", Platform::Cloud::Bytes{"\x01\x02"}},
      {"reference", Platform::Cloud::Reference{"projects/p/databases/(default)/documents/areas/A1"}},
      {"geo point", Platform::Cloud::GeoPoint{52.5, 13.4}},
      {"list of bytes", Array{Platform::Cloud::Bytes{"x"}, std::int64_t{1}}},
      {"map holding a reference", Map{{"ref", Platform::Cloud::Reference{"x"}}, {"n", std::int64_t{1}}}},
  };
  for (const auto& [name, value] : foreign) {
    SCOPED_TRACE(name);
    // The foreign key is added to a complete section, so the result must equal the section without
    // it.
    Map written = section;
    written.emplace("otherClientsField", value);
    Platform::Json json;
    ASSERT_NO_THROW(json = RecordDocument::record(written, {}));
    EXPECT_EQ(RecordDocument::fields(ZelCore::ProjectSection::decode(json).toJson(), {}), section);
  }
  // The bytes kind that passed under an unknown key fails here, because "createdAt" is named as a
  // date key.
  Map mistyped = section;
  mistyped.emplace("createdAt", Platform::Cloud::Bytes{"x"});
  EXPECT_THROW((void)RecordDocument::record(mistyped, {"createdAt"}), Platform::JsonError);
}

// One set of live clients serves both devices: they use the dependencies in force at the time of a
// call, so a scope with another device's values redirects them.
struct RecordClientsTest : CloudAccountFixture {
  std::shared_ptr<ProjectFirestoreClient> projects = ProjectFirestoreClient::live();
  std::shared_ptr<AreaFirestoreClient> areas = AreaFirestoreClient::live();
  std::shared_ptr<ProjectSectionFirestoreClient> sections = ProjectSectionFirestoreClient::live();
  std::shared_ptr<TagsFirestoreClient> tags = TagsFirestoreClient::live();

  // Waits until the queued writes have reached the server. ASSERT_TRUE needs a function returning
  // void and leaves only this one, so the caller goes on to its own checks.
  void flush() { ASSERT_TRUE(run(database->waitForPendingWrites(10s))); }
  // Reads a sealed text as the server holds it. A missing document or key gives no value, so a
  // comparison with the expected text fails instead of the test ending in an exception.
  std::optional<std::string> cloudText(const char* collection, const std::string& id, const char* key) {
    const auto document = documents.document(DocPath(collection, id));
    if (!document || !document->contains(key)) return std::nullopt;
    return ZelCore::CryptoUtils::decryptString(*document->at(key).get<std::string>(), recoveryCode);
  }
};

// Each upload behind the gate, the user and the code: nothing is written without them; without a
// code the uploads fail, but for the area's, which writes nothing quietly.
TEST_F(RecordClientsTest, UploadsFollowTheGateUserAndCodeRules) {
  // One condition is missing at a time while the other two hold, so each result has a single
  // cause. Four uploads in three states make twelve cases.
  enum class State { gateOff, noUser, noCode };
  const struct {
    const char* name;
    std::function<void(RecordClientsTest&)> upload;
    bool failsWithoutCode;
  } uploads[] = {
      {"project", [](RecordClientsTest& t) { t.run(t.projects->uploadProject(makeProject("P1", "Plan"))); }, true},
      {"area", [](RecordClientsTest& t) { t.run(t.areas->uploadArea(makeArea("A1", "Home"))); }, false},
      {"section", [](RecordClientsTest& t) { t.run(t.sections->uploadSection(makeSection("S1", "Later"))); }, true},
      {"tag", [](RecordClientsTest& t) { t.run(t.tags->uploadTag(makeTag("T1", "urgent"))); }, true},
  };
  for (const auto& upload : uploads) {
    for (const State state : {State::gateOff, State::noUser, State::noCode}) {
      SCOPED_TRACE(std::string(upload.name) + " " + std::to_string(static_cast<int>(state)));
      setCloudSync(state != State::gateOff);
      if (state == State::noUser) signOut();
      else publishSignIn(state == State::noCode ? "" : recoveryCode);
      // The server's commit counter runs on through all the cases, so each case compares with its
      // own starting value rather than with zero.
      const int commits = documents.commitCalls();
      bool failed = false;
      try {
        upload.upload(*this);
      } catch (const std::exception& error) {
        failed = true;
        EXPECT_STREQ(error.what(), FirestoreError(FirestoreError::Code::noRecoveryCode).what());
      }
      // Project, section and tag must fail in the noCode state and in no other; the area must not
      // fail in any of the three.
      EXPECT_EQ(failed, state == State::noCode && upload.failsWithoutCode);
      EXPECT_EQ(documents.commitCalls(), commits);
    }
  }
}

// "inbox" and "noArea" are records every device has by itself, so their uploads must return
// without error and leave no document behind.
TEST_F(RecordClientsTest, UploadsSealTheTextsAndKeepBuiltInsOut) {
  run(projects->uploadProject(makeProject("P1", "Plan")));
  run(projects->uploadProject(makeProject("inbox", "Inbox")));
  run(areas->uploadArea(makeArea("A1", "Home")));
  run(areas->uploadArea(makeArea("noArea", "No Area")));
  run(sections->uploadSection(makeSection("S1", "Later")));
  run(tags->uploadTag(makeTag("T1", "urgent")));
  flush();
  EXPECT_EQ(cloudText("projects", "P1", "title"), "Plan");
  // The document's owner must be the signed-in user, whatever the helper put into the record.
  EXPECT_EQ(documents.document(DocPath("projects", "P1"))->at("userID"), Value(uid));
  EXPECT_FALSE(documents.document(DocPath("projects", "inbox")));
  EXPECT_EQ(cloudText("areas", "A1", "title"), "Home");
  EXPECT_FALSE(documents.document(DocPath("areas", "noArea")));
  EXPECT_EQ(cloudText("projectSections", "S1", "title"), "Later");
  EXPECT_EQ(cloudText("tags", "T1", "name"), "urgent");
  // A tag's colour is compared directly, without the recovery code, because only its name is
  // sealed.
  EXPECT_EQ(documents.document(DocPath("tags", "T1"))->at("color"), Value("FF00FF"));
}

// The pulls: a record the cloud never knew (made while sync was off) is kept and uploaded; one
// deleted on another device goes, but for an area still waiting for its upload; a cloud "noArea"
// is ignored.
TEST_F(RecordClientsTest, PullsDeleteOnlyOnEvidenceAndUploadTheRest) {
  // Sets up three cases. "GONE" and "PENDING" were uploaded, fetched and then deleted in the
  // cloud, so their absence there is evidence of a deletion. "OFFLINE" was never in the cloud, so
  // its absence says nothing and the record must stay.
  run(tags->uploadTag(makeTag("GONE", "deleted elsewhere")));
  run(areas->uploadArea(makeArea("PENDING", "kept while pending")));
  flush();
  (void)run(tags->fetchTags());  // this device has seen both documents
  (void)run(areas->fetchAreas());
  documents.deleteDocument(DocPath("tags", "GONE"));
  documents.deleteDocument(DocPath("areas", "PENDING"));
  // The local copies are added after the cloud ones are gone, which leaves this device holding
  // what the cloud no longer has. Only the area carries the pending flag.
  run(store->addTag(makeTag("GONE", "deleted elsewhere")));
  run(store->addArea(makeArea("PENDING", "kept while pending", true)));
  setCloudSync(false);
  run(store->addTag(makeTag("OFFLINE", "made while sync was off")));
  setCloudSync(true);
  auto builtIn = ZelCore::Area("0000FF", uid, "tray", "noArea", 0, true, false, "No Area");
  builtIn.encryptFields(recoveryCode);
  builtIn.userID = uid;
  // Written straight to the server, because the upload client leaves "noArea" out and could not
  // create this case.
  documents.putDocument(DocPath("areas", "noArea"), RecordDocument::fields(builtIn.toJson(), {}));

  run(tags->syncTags());
  run(areas->syncAreas());
  // The pull uploads what it keeps, so the queue must empty before "OFFLINE" can be looked for on
  // the server.
  flush();
  EXPECT_FALSE(run(store->fetchTag("GONE")));
  EXPECT_TRUE(run(store->fetchTag("OFFLINE")));
  EXPECT_EQ(cloudText("tags", "OFFLINE", "name"), "made while sync was off");
  EXPECT_TRUE(run(store->fetchArea("PENDING")));
  const auto stored = run(store->fetchArea("noArea"));
  // Passes if nothing is stored, or if the stored area differs from the cloud's in its title or in
  // not being encrypted.
  EXPECT_TRUE(!stored || stored->title != "No Area" || !stored->isEncrypted);  // never the cloud's copy
}

// Another device's change reaches this device's store and shared key through the listener; the
// other device runs the same clients over its own database.
TEST_F(RecordClientsTest, ChangesOfAnotherDeviceConverge) {
  // Kept for the whole test, because the listeners are still needed for the deletion and for the
  // switched-off case at the end.
  std::vector<Platform::Cloud::Registration> registrations;
  // The plus sign turns each lambda into a plain function pointer. Lambdas all have types of their
  // own, so without it the list would have no common element type.
  for (auto* start : {+[](RecordClientsTest& t) { return t.run(t.projects->startListening()); },
                      +[](RecordClientsTest& t) { return t.run(t.areas->startListening()); },
                      +[](RecordClientsTest& t) { return t.run(t.sections->startListening()); },
                      +[](RecordClientsTest& t) { return t.run(t.tags->startListening()); }}) {
    auto registration = start(*this);
    ASSERT_TRUE(registration);
    registrations.push_back(std::move(*registration));
  }
  const auto laptop = openDatabase("laptop");
  {
    // Inside this scope the same client objects write through the laptop's database. The first
    // device's listeners were started outside it and stay with their own database.
    const Platform::DependencyScope other(valuesFor(laptop));
    run(projects->uploadProject(makeProject("P9", "From the laptop")));
    run(areas->uploadArea(makeArea("A9", "Laptop area")));
    run(sections->uploadSection(makeSection("S9", "Laptop section")));
    run(tags->uploadTag(makeTag("T9", "laptop tag")));
    // Waits on the laptop's own queue, since the first device's database knows nothing of these
    // writes.
    ASSERT_TRUE(run(laptop->waitForPendingWrites(10s)));
  }
  // The four changes may arrive in any order, so all are checked on each poll. Each pointer is
  // tested before use, as a record not yet there is found as null. The titles are compared as
  // plain text, so the listener must have opened them.
  EXPECT_TRUE(eventually([] {
    const auto* project = Platform::Shared{SharedKeys::allProjects}.value().find("P9");
    const auto* area = Platform::Shared{SharedKeys::allAreas}.value().find("A9");
    const auto* section = Platform::Shared{SharedKeys::allSections}.value().find("S9");
    const auto* tag = Platform::Shared{SharedKeys::allTags}.value().find("T9");
    return project && project->title == "From the laptop" && area && area->title == "Laptop area" && section &&
           section->title == "Laptop section" && tag && tag->name == "laptop tag";
  }));
  // The shared keys hold only the lists in memory, so the store is asked separately.
  EXPECT_TRUE(run(store->fetchSection("S9")));

  {
    const Platform::DependencyScope other(valuesFor(laptop));
    run(tags->deleteTag("T9"));
  }
  EXPECT_TRUE(eventually([] { return Platform::Shared{SharedKeys::allTags}.value().find("T9") == nullptr; }));

  // Switched off, the listener applies nothing more.
  setCloudSync(false);
  // Put on the server directly: with the gate off, an upload through the clients would write
  // nothing, and the test would pass without a change for the listener to refuse.
  documents.putDocument(DocPath("tags", "T10"), [&] {
    auto document = TagDocument::of(makeTag("T10", "late"));
    document.userID = uid;
    document.encryptFields(recoveryCode);
    return document.encode();
  }());
  // Lets the change reach this device's database first; checked at once, the tag could be missing
  // only because it had not arrived yet.
  settle(*database);
  EXPECT_FALSE(run(store->fetchTag("T10")));
}

}  // namespace
}  // namespace Vorna::CloudTesting
