/*
 * Checks how projects, sections, areas, access roles and API keys are built, written to JSON, read
 * back and encrypted. The records follow one pattern: toJson gives a fixed key order, decode
 * rejects an object that lacks a required key, and encryptFields followed by decryptFields with
 * the same code restores an equal value. keysOf reads the order of keys, and the tests alter
 * copies so that one start value can serve several checks.
 */
#include <gmock/gmock.h>

#include "core/Sources/Models/AccessRole.hpp"
#include "core/Sources/Models/ApiKey.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace {

using Platform::Json;
using ZelCore::Area;
using ZelCore::Project;
using ZelCore::ProjectSection;

// Returns an equal value on each call, so a test can change its own project and still compare it
// with a fresh one.
Project sampleProject() {
  return Project("A1", false, "3E95FF", std::nullopt, "U", "folder", "P1", 2, false, false,
                 "notes", {}, "Work");
}

std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

class ProjectRecord : public ::testing::Test {
 protected:
  // The test-mode dependencies replace the process-wide default and are not put back here, so a
  // later test without this fixture may still see them.
  void SetUp() override {
    Platform::DependencyValues::setProcessDefault(
        Platform::DependencyValues::base(Platform::DependencyValues::Mode::test));
  }
};

TEST_F(ProjectRecord, BaseProjects) {
  struct Case {
    std::string requested, id, title, icon, color;
  };
  for (const Case& c : std::vector<Case>{
           {"inbox", "inbox", "Inbox", "tray.fill", "48484A"},
           {"completed", "completed", "Completed", "checkmark.seal.fill", "54CE44"},
           {"deleted", "deleted", "Deleted", "xmark.bin.fill", "929597"},
           {"", "deleted", "Deleted", "xmark.bin.fill", "929597"},
           {"Inbox", "deleted", "Deleted", "xmark.bin.fill", "929597"}}) {
    SCOPED_TRACE(c.requested);
    const Project project = Project::makeBaseProject(c.requested);
    EXPECT_EQ(project.id, c.id);
    EXPECT_EQ(project.title, c.title);
    EXPECT_EQ(project.icon, c.icon);
    EXPECT_EQ(project.color, c.color);
    EXPECT_TRUE(project.baseProject);
    EXPECT_EQ(project.areaID, "baseProjects");
    EXPECT_FALSE(project.hadChanges);
    EXPECT_EQ(project.userID, "");
    EXPECT_TRUE(project.tasks.empty());
  }
}

TEST_F(ProjectRecord, CodingIsStrictAndOrdered) {
  Project project = sampleProject();
  EXPECT_TRUE(project.hadChanges);
  ZelCore::TaskDo::Fields fields;
  fields.id = "T";
  fields.projectID = "P1";
  project.tasks.append(ZelCore::TaskDo(fields));
  const Json json = project.toJson();
  // userID stands between color and hadChanges, so the order is the encoder's own and not
  // alphabetical. An unset completionDate leaves no key at all; once set, it comes fourth, at
  // index 3, right after color.
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"areaID", "baseProject", "color", "userID",
                                                    "hadChanges", "icon", "id", "index",
                                                    "isCompleted", "isEncrypted", "notes",
                                                    "tasks", "title"}));
  EXPECT_EQ(Project::decode(json), project);
  project.completionDate = Platform::Date(3);
  EXPECT_EQ(keysOf(project.toJson())[3], "completionDate");
  for (const char* key : {"tasks", "hadChanges", "title"}) {
    SCOPED_TRACE(key);
    Json missing = json;
    missing.erase(key);
    EXPECT_THROW(Project::decode(missing), Platform::JsonError);
  }
  Project other = sampleProject();
  other.hadChanges = false;
  EXPECT_NE(other, sampleProject());
}

TEST_F(ProjectRecord, EncryptionAllOrNothing) {
  Project project = sampleProject();
  project.encryptFields("code");
  EXPECT_TRUE(project.isEncrypted);
  const Project sealed = project;
  // The second call must leave the encrypted values alone. Another layer would need two
  // decryptions, and the single one at the end of this test would not restore the text.
  project.encryptFields("code");
  EXPECT_EQ(project, sealed);

  // Empty text is not a valid encrypted value, so decryption fails as a whole: the fields that
  // could be decrypted must stay encrypted too.
  Project emptyNotes = sealed;
  emptyNotes.notes = "";
  const Project before = emptyNotes;
  try {
    emptyNotes.decryptFields("code");
    ADD_FAILURE();
  } catch (const ZelCore::CryptoError& error) {
    EXPECT_EQ(error.code(), ZelCore::CryptoError::Code::invalidDecryption);
  }
  EXPECT_EQ(emptyNotes, before);

  // This title is well formed but encrypted with another code, so the failure comes from AES-GCM
  // authentication and not from the CryptoError seen above.
  Project badTitle = sealed;
  badTitle.title = ZelCore::CryptoUtils::encryptString("Work", "other");
  const Project beforeTitle = badTitle;
  EXPECT_THROW(badTitle.decryptFields("code"), Platform::AesGcmError);
  EXPECT_EQ(badTitle, beforeTitle);

  project.decryptFields("code");
  EXPECT_EQ(project, sampleProject());
}

TEST(ProjectSectionRecord, InitCodingAndEncryption) {
  ProjectSection section("FF0000", false, "S1", 0, false, "P1", "Doing");
  EXPECT_FALSE(section.hadChanges);
  EXPECT_EQ(section.userID, "");
  const Json json = section.toJson();
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"color", "hadChanges", "id", "index",
                                                    "isEncrypted", "projectID", "title",
                                                    "userID"}));
  EXPECT_EQ(ProjectSection::decode(json), section);
  // userID must be present even though the constructor leaves it empty.
  Json missing = json;
  missing.erase("userID");
  EXPECT_THROW(ProjectSection::decode(missing), Platform::JsonError);
  ProjectSection sealed = section;
  sealed.encryptFields("k");
  EXPECT_NE(sealed.color, section.color);
  EXPECT_EQ(sealed.projectID, section.projectID);
  sealed.decryptFields("k");
  EXPECT_EQ(sealed, section);
}

TEST(AreaRecord, CodingAndEncryption) {
  const Area area("3E95FF", "U", "star", "A1", 1, true, false, "Home");
  EXPECT_TRUE(area.hadChanges);
  const Json json = area.toJson();
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"color", "userID", "hadChanges", "icon",
                                                    "id", "index", "isExpanded", "isEncrypted",
                                                    "title"}));
  EXPECT_EQ(Area::decode(json), area);
  Json missing = json;
  missing.erase("isExpanded");
  EXPECT_THROW(Area::decode(missing), Platform::JsonError);

  Area sealed = area;
  sealed.encryptFields("code");
  // Plain text in one field makes the whole decryption fail, and isEncrypted stays true because
  // the other fields are still encrypted.
  Area broken = sealed;
  broken.title = "plain title";
  const Area before = broken;
  EXPECT_THROW(broken.decryptFields("code"), ZelCore::CryptoError);
  EXPECT_EQ(broken, before);
  EXPECT_TRUE(broken.isEncrypted);
  sealed.decryptFields("code");
  EXPECT_EQ(sealed, area);
}

TEST(AccessRoleAndApiKey, TextFormsAndRequiredKeys) {
  EXPECT_EQ(ZelCore::accessRoleFromRawValue("freeBusyReader"), ZelCore::AccessRole::freeBusyReader);
  // Role names are case-sensitive. An unknown name gives no value here but an error from
  // decodeAccessRole.
  EXPECT_FALSE(ZelCore::accessRoleFromRawValue("FreeBusyReader").has_value());
  EXPECT_THROW(ZelCore::decodeAccessRole(Json("admin"), "accessRole"), Platform::JsonError);
  const auto key = ZelCore::ApiKey::decode(Json{{"id", "openAi"}, {"key", "k"}});
  EXPECT_EQ(key.key(), "k");
  EXPECT_THROW(ZelCore::ApiKey::decode(Json{{"id", "openAi"}}), Platform::JsonError);
}

}  // namespace
