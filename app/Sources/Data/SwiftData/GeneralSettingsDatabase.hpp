#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

struct ExportedDataV1;

// The data export and import of the settings window: the whole workspace (areas, projects,
// sections, tasks) in the stored-record form, as one JSON file "AppData.json". Logs under
// "SettingsDataTransfer".
struct GeneralSettingsDatabase {
  // Writes "AppData.json" from the shared collections, in their order, into a folder only this
  // user can read (0700, the file 0600, written atomically), and gives its path; nothing after a
  // failure, which is logged. Never throws.
  std::function<std::optional<std::filesystem::path>()> exportData;
  // Merges the file into the workspace through the stores (ids kept; a stored id is updated).
  // Everything is checked before anything is written: a file that is not an export of a version
  // this program reads, holds an encrypted record, two records of one kind under one id, a
  // reference that leads nowhere (project to area, section to project, task to project and
  // section), or would pass a workspace limit changes nothing and throws. Records take the
  // signed-in user's id. The writes are one undo step, "Import Data", and all or nothing: a
  // failure part-way takes back every change to the store and to the shared collections and
  // throws. Imported tasks with a reminder to come get it scheduled.
  std::function<Platform::Async<void>(std::filesystem::path)> importData;

  static GeneralSettingsDatabase live();

  // Writes `data` as exportData writes its file ("AppData.json" in the same private folder, 0600,
  // atomically, replacing the last export) and gives its path; throws when it cannot.
  static std::filesystem::path writeExport(const ExportedDataV1& data);
};

}  // namespace Vorna
