/*
 * Builds, stores and seals projects and their sections. makeBaseProject makes the built-in lists
 * and decode rebuilds records from the JSON that toJson writes; both go through the constructors
 * and then set the one field the constructor does not take. encryptFields and decryptFields
 * replace the descriptive texts in place, with isEncrypted as the guard that keeps a second call
 * from sealing or opening twice. Ids, order and flags stay readable in either state, and sealing a
 * project does not touch its tasks.
 */
#include "core/Sources/Models/Project.hpp"

#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace ZelCore {

namespace {

// Passes each value through `transform`; the record takes the results only when all succeeded.
template <class Transform>
void transformAll(std::initializer_list<std::string*> fields, Transform&& transform) {
  // Results are collected apart from the fields. If the transform throws on the third of four
  // values, the writing loop below never runs and all four fields keep their old text.
  std::vector<std::string> results;
  results.reserve(fields.size());
  for (const std::string* field : fields) results.push_back(transform(*field));
  // Walks the fields in the same order as above, so result i belongs to field i; moving the
  // strings cannot throw.
  std::size_t i = 0;
  for (std::string* field : fields) *field = std::move(results[i++]);
}

std::string encrypt(const std::string& value, std::string_view passphrase) {
  return CryptoUtils::encryptString(value, passphrase);
}

std::string decrypt(const std::string& value, std::string_view passphrase) {
  return CryptoUtils::decryptString(value, passphrase);
}

// A palette entry as the view layer writes it back: six upper-case digits.
std::string normalizedHex(const std::string& entry) { return Color::fromHex(entry).hexString(); }

}  // namespace

// hadChanges is no parameter: a newly made project starts as changed, and decode and
// makeBaseProject overwrite the flag afterwards.
Project::Project(std::string areaID_, bool baseProject_, std::string color_,
                 std::optional<Platform::Date> completionDate_, std::string userID_,
                 std::string icon_, std::string id_, std::int64_t index_, bool isCompleted_,
                 bool isEncrypted_, std::string notes_, Platform::IdentifiedArray<TaskDo> tasks_,
                 std::string title_)
    : areaID(std::move(areaID_)),
      baseProject(baseProject_),
      color(std::move(color_)),
      completionDate(completionDate_),
      userID(std::move(userID_)),
      hadChanges(true),
      icon(std::move(icon_)),
      id(std::move(id_)),
      index(index_),
      isCompleted(isCompleted_),
      isEncrypted(isEncrypted_),
      notes(std::move(notes_)),
      tasks(std::move(tasks_)),
      title(std::move(title_)) {}

// Picks id, texts, icon and colour by the requested id, then builds an unencrypted project with no
// tasks and no user. The id is set by the branch and not copied from the argument, so an unknown
// request still yields a consistent "deleted" list.
Project Project::makeBaseProject(std::string_view requested) {
  const ColorManager palette = currentColorManager();
  std::string id;
  std::string title;
  std::string notes;
  std::string icon;
  std::string color;
  if (requested == "inbox") {
    id = "inbox";
    title = Platform::localized("Inbox");
    notes = Platform::localized("All of your unassigned tasks and habits will appear here.");
    icon = "tray.fill";
    // This colour comes from a named asset, not from the palette, and the lookup may find nothing;
    // black stands in then.
    const auto darkGray = ColorManager::assetColor("DarkGray");
    color = darkGray ? darkGray->hexString() : "000000";
  } else if (requested == "completed") {
    id = "completed";
    title = Platform::localized("Completed");
    notes = Platform::localized("All of your completed tasks will appear here.");
    icon = "checkmark.seal.fill";
    // Goes through Color so that the stored text has the one form hexString gives, however the
    // palette spells its entry.
    color = normalizedHex(palette.green);
  } else {
    id = "deleted";
    title = Platform::localized("Deleted");
    notes = Platform::localized("Tasks you deleted will appear here.");
    icon = "xmark.bin.fill";
    color = normalizedHex(palette.gray);
  }
  Project project("baseProjects", true, std::move(color), std::nullopt, "", std::move(icon),
                  std::move(id), 0, false, false, std::move(notes), {}, std::move(title));
  // Clears the flag the constructor set, so a built-in list does not count as changed.
  project.hadChanges = false;
  return project;
}

Platform::Json Project::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["areaID"] = areaID;
  json["baseProject"] = baseProject;
  json["color"] = color;
  // An absent date leaves no key at all, not a null.
  if (completionDate) json["completionDate"] = Platform::toJson(*completionDate);
  json["userID"] = userID;
  json["hadChanges"] = hadChanges;
  json["icon"] = icon;
  json["id"] = id;
  json["index"] = index;
  json["isCompleted"] = isCompleted;
  json["isEncrypted"] = isEncrypted;
  json["notes"] = notes;
  Platform::Json list = Platform::Json::array();
  for (const TaskDo& task : tasks) list.push_back(task.toJson());
  json["tasks"] = list;
  json["title"] = title;
  return json;
}

Project Project::decode(const Platform::Json& json) {
  using Platform::require;
  Platform::requireObject(json);
  auto areaID = require<std::string>(json, "areaID");
  const auto baseProject = require<bool>(json, "baseProject");
  auto color = require<std::string>(json, "color");
  const auto completionDate = Platform::optional<Platform::Date>(json, "completionDate");
  auto userID = require<std::string>(json, "userID");
  const auto hadChanges = require<bool>(json, "hadChanges");
  auto icon = require<std::string>(json, "icon");
  auto id = require<std::string>(json, "id");
  const auto index = require<std::int64_t>(json, "index");
  const auto isCompleted = require<bool>(json, "isCompleted");
  const auto isEncrypted = require<bool>(json, "isEncrypted");
  auto notes = require<std::string>(json, "notes");
  // Read as a plain list first; the IdentifiedArray is built from it in the constructor call
  // below.
  auto tasks = require<std::vector<TaskDo>>(json, "tasks");
  auto title = require<std::string>(json, "title");
  Project project(std::move(areaID), baseProject, std::move(color), completionDate,
                  std::move(userID), std::move(icon), std::move(id), index, isCompleted,
                  isEncrypted, std::move(notes), Platform::IdentifiedArray<TaskDo>(std::move(tasks)),
                  std::move(title));
  // Restores the stored flag; without this every project read from JSON would count as changed.
  project.hadChanges = hadChanges;
  return project;
}

void Project::encryptFields(std::string_view passphrase) {
  // Text sealed twice would need two openings, while the flag can record only one.
  if (isEncrypted) return;
  transformAll({&color, &icon, &notes, &title},
               [&](const std::string& value) { return encrypt(value, passphrase); });
  // Set last: if the encryption throws, the flag still says plain, and the fields still are.
  isEncrypted = true;
}

void Project::decryptFields(std::string_view passphrase) {
  // A project that is not sealed returns here with its fields as they are, so the call can be
  // repeated.
  if (!isEncrypted) return;
  transformAll({&color, &icon, &notes, &title},
               [&](const std::string& value) { return decrypt(value, passphrase); });
  isEncrypted = false;
}

// userID is not a parameter and starts empty; decode fills it in after construction.
ProjectSection::ProjectSection(std::string color_, bool hadChanges_, std::string id_,
                               std::int64_t index_, bool isEncrypted_, std::string projectID_,
                               std::string title_)
    : color(std::move(color_)),
      hadChanges(hadChanges_),
      id(std::move(id_)),
      index(index_),
      isEncrypted(isEncrypted_),
      projectID(std::move(projectID_)),
      title(std::move(title_)) {}

Platform::Json ProjectSection::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["color"] = color;
  json["hadChanges"] = hadChanges;
  json["id"] = id;
  json["index"] = index;
  json["isEncrypted"] = isEncrypted;
  json["projectID"] = projectID;
  json["title"] = title;
  json["userID"] = userID;
  return json;
}

ProjectSection ProjectSection::decode(const Platform::Json& json) {
  using Platform::require;
  Platform::requireObject(json);
  auto color = require<std::string>(json, "color");
  const auto hadChanges = require<bool>(json, "hadChanges");
  auto id = require<std::string>(json, "id");
  const auto index = require<std::int64_t>(json, "index");
  const auto isEncrypted = require<bool>(json, "isEncrypted");
  auto projectID = require<std::string>(json, "projectID");
  auto title = require<std::string>(json, "title");
  auto userID = require<std::string>(json, "userID");
  ProjectSection section(std::move(color), hadChanges, std::move(id), index, isEncrypted,
                         std::move(projectID), std::move(title));
  section.userID = std::move(userID);
  return section;
}

// Same guard and same all-or-nothing order as in Project, over two fields, since a section has no
// icon or notes.
void ProjectSection::encryptFields(std::string_view passphrase) {
  if (isEncrypted) return;
  transformAll({&color, &title},
               [&](const std::string& value) { return encrypt(value, passphrase); });
  isEncrypted = true;
}

void ProjectSection::decryptFields(std::string_view passphrase) {
  if (!isEncrypted) return;
  transformAll({&color, &title},
               [&](const std::string& value) { return decrypt(value, passphrase); });
  isEncrypted = false;
}

Project::Project(const Project&) = default;
Project::Project(Project&&) noexcept = default;
Project& Project::operator=(const Project&) = default;
Project& Project::operator=(Project&&) noexcept = default;
Project::~Project() = default;
// Compares every member, hadChanges and isEncrypted included, so a sealed project differs from its
// plain twin.
bool Project::operator==(const Project&) const = default;

}  // namespace ZelCore

// Folds the fields that the defaulted equality compares, in declaration order, so equal projects
// hash alike. A new field belongs in this list and in the JSON methods.
std::size_t std::hash<ZelCore::Project>::operator()(const ZelCore::Project& project) const noexcept {
  using ZelCore::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, project.areaID);
  hashCombine(seed, project.baseProject);
  hashCombine(seed, project.color);
  hashCombine(seed, project.completionDate);
  hashCombine(seed, project.userID);
  hashCombine(seed, project.hadChanges);
  hashCombine(seed, project.icon);
  hashCombine(seed, project.id);
  hashCombine(seed, project.index);
  hashCombine(seed, project.isCompleted);
  hashCombine(seed, project.isEncrypted);
  hashCombine(seed, project.notes);
  // The length goes in before the tasks, which marks where the list ends and the title begins.
  hashCombine(seed, project.tasks.size());
  for (const ZelCore::TaskDo& task : project.tasks) hashCombine(seed, task);
  hashCombine(seed, project.title);
  return seed;
}

// userID takes part although the constructor does not take it, because equality compares it too.
std::size_t std::hash<ZelCore::ProjectSection>::operator()(
    const ZelCore::ProjectSection& section) const noexcept {
  using ZelCore::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, section.color);
  hashCombine(seed, section.hadChanges);
  hashCombine(seed, section.id);
  hashCombine(seed, section.index);
  hashCombine(seed, section.isEncrypted);
  hashCombine(seed, section.projectID);
  hashCombine(seed, section.title);
  hashCombine(seed, section.userID);
  return seed;
}
