#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace ZelCore {

// A user's project, or one of the three built-in lists ("inbox", "completed", "deleted") made by
// makeBaseProject. Fields in their fixed order (initialiser, document keys, equality, hashing).
struct Project {
  Project(std::string areaID, bool baseProject, std::string color,
          std::optional<Platform::Date> completionDate, std::string userID, std::string icon,
          std::string id, std::int64_t index, bool isCompleted, bool isEncrypted, std::string notes,
          Platform::IdentifiedArray<TaskDo> tasks, std::string title);
  // Copies, moves and comparisons are compiled once, in this type's own file: a project is
  // copied and compared in most of the program's files, and each would otherwise carry its own copy
  // of these member-by-member functions.
  Project(const Project&);
  Project(Project&&) noexcept;
  Project& operator=(const Project&);
  Project& operator=(Project&&) noexcept;
  ~Project();

  // The built-in list for the id: "inbox", "completed", and "deleted" for anything else. Colours
  // come from the palette current at the call. (Named apart from the `baseProject` field.)
  static Project makeBaseProject(std::string_view id);

  std::string areaID;
  bool baseProject = false;
  std::string color;
  std::optional<Platform::Date> completionDate;
  std::string userID;
  bool hadChanges = true;
  std::string icon;
  std::string id;
  std::int64_t index = 0;
  bool isCompleted = false;
  bool isEncrypted = false;
  std::string notes;
  Platform::IdentifiedArray<TaskDo> tasks;
  std::string title;

  bool operator==(const Project&) const;

  // All 14 keys in field order, "hadChanges" included; "completionDate" only when present. Every
  // key but "completionDate" is required when reading.
  Platform::Json toJson() const;
  static Project decode(const Platform::Json& json);

  // Seal or open color, icon, notes and title, all or nothing.
  void encryptFields(std::string_view passphrase);
  void decryptFields(std::string_view passphrase);
};

// A named, ordered part of a project.
struct ProjectSection {
  ProjectSection(std::string color, bool hadChanges, std::string id, std::int64_t index,
                 bool isEncrypted, std::string projectID, std::string title);

  std::string color;
  bool hadChanges = false;
  std::string id;
  std::int64_t index = 0;
  bool isEncrypted = false;
  std::string projectID;
  std::string title;
  std::string userID;

  bool operator==(const ProjectSection&) const = default;

  // All eight keys in field order, all required when reading.
  Platform::Json toJson() const;
  static ProjectSection decode(const Platform::Json& json);

  // Seal or open color and title, all or nothing.
  void encryptFields(std::string_view passphrase);
  void decryptFields(std::string_view passphrase);
};

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::Project> {
  std::size_t operator()(const ZelCore::Project& project) const noexcept;
};

template <>
struct std::hash<ZelCore::ProjectSection> {
  std::size_t operator()(const ZelCore::ProjectSection& section) const noexcept;
};
