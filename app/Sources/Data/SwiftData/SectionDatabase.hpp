#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/SectionChange.hpp"
#include "core/Sources/Models/Project.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The section store: project sections are read from and written to the local store here. A
// change goes to the store, then to "allSections", then to the cloud (`firestoreClient`'s
// projectSectionClient); nothing is rolled back when a later step fails. Sections are ordered by
// index with a step of 1024 (negative indexes allowed). It never touches tasks and opens no undo
// group. Keeps no state.
class SectionDatabase {
 public:
  const Platform::Logger logger{"SectionDatabase"};

  static constexpr std::int64_t indexStep = 1024;

  // A new untitled section above the project's others (lowest index - 1024, or 0), in the
  // project's colour; stored, appended, uploaded, then "Section Created". Nothing for an unknown
  // project.
  [[nodiscard]] Platform::Async<std::optional<ZelCore::ProjectSection>> createSection(std::string projectID) const;
  // A stored id: updateSection. Otherwise inserted as given (its project must exist, or be
  // "inbox": else SectionManagerError invalidProjectID before anything is written), appended,
  // uploaded, then "Section Created".
  [[nodiscard]] Platform::Async<void> upsertSection(ZelCore::ProjectSection section) const;
  // Saves the section (marked changed), replaces or appends it in "allSections", uploads it.
  [[nodiscard]] Platform::Async<void> updateSection(ZelCore::ProjectSection section) const;
  // Changes the fields `change` names on the stored section in one turn of the store, each unless
  // a later action (by `moment`) already set it; then "allSections" and the cloud as updateSection
  // does. The written section, or nothing for an unknown id.
  [[nodiscard]] Platform::Async<std::optional<ZelCore::ProjectSection>> modifySection(std::string id,
                                                                                     SectionChange change,
                                                                                     Platform::Date moment) const;
  // Removes the stored record (pending until the next save) and the "allSections" element, deletes
  // the cloud document, then "Section Deleted" (also for an id that is not stored).
  [[nodiscard]] Platform::Async<void> deleteSection(std::string id) const;
  // The synthetic "No Section" (id and projectID the project's) first, then the stored sections by
  // index.
  [[nodiscard]] Platform::Async<std::vector<ZelCore::ProjectSection>> fetchSectionsOfProject(
      std::string projectID) const;
  // Every stored section by index; of two records with one id the later takes the earlier's place.
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::ProjectSection>> fetchAllSections() const;
  // A section from the cloud always wins: stored (hadChanges false) and set in "allSections";
  // nothing is uploaded.
  [[nodiscard]] Platform::Async<void> applyRemoteSection(ZelCore::ProjectSection section) const;
  // Renumbers the project's sections 0, 1024, 2048, … in their order, saving only those that change.
  [[nodiscard]] Platform::Async<void> reorderSections(std::string projectID) const;
  // The maintenance sweep: renumbers every project whose neighbouring sections are at most
  // `threshold` apart. Logs its failure and never throws.
  [[nodiscard]] Platform::Async<void> renormalizeSectionIndexes(std::int64_t threshold) const;
  // Uploads every stored section in order; the first failure ends the pass.
  [[nodiscard]] Platform::Async<void> syncLocalChanges() const;
  // The local wipe: every stored section (pending until the next save), then "allSections" emptied.
  [[nodiscard]] Platform::Async<void> deleteAllSections() const;

  // The never-stored section that collects a project's tasks filed in no section.
  static ZelCore::ProjectSection noSection(const std::string& projectID);
};

}  // namespace Vorna
