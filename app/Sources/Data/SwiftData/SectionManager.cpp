/*
 * Carries project sections between the local store, the shared "allSections" list and the cloud. A
 * local edit is awaited in the store first, then shown in the shared list, then uploaded, so a
 * failing step leaves the earlier ones in place and skips the later ones. Sections that arrive
 * from the cloud take the same path without the upload. Order within a project rests on spaced
 * indexes, which reorderSections rewrites and the renormalizing sweep checks for crowding.
 */
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"

#include <algorithm>
#include <map>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/FieldMoments.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using ZelCore::ProjectSection;

namespace {

// The store, like the cloud client below, is looked up anew on each call, so the class holds no
// reference to either.
std::shared_ptr<ModelActorDatabase> sectionStore() { return Platform::Dependency<SwiftDataKey>{}(); }
std::shared_ptr<const ProjectSectionFirestoreClient> sectionCloud() {
  return Platform::Dependency<FirestoreClientKey>{}()->projectSectionClient;
}
void track(AppTracker::Event event) { Platform::Dependency<AppTrackerKey>{}()->trackEvent(event, {}); }

void sortByIndex(std::vector<ProjectSection>& sections) {
  // The stable sort keeps sections with equal indexes in the order the store returned them, so
  // ties do not shuffle within a pass.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const ProjectSection& a, const ProjectSection& b) { return a.index < b.index; });
}

// `projectID` is taken by value so that the coroutine owns its copy while it is suspended.
Platform::Async<std::vector<ProjectSection>> storedSectionsOf(std::string projectID) {
  auto reading = sectionStore()->fetchSections(Platform::Property("projectID") == projectID);
  auto sections = co_await std::move(reading);
  sortByIndex(sections);
  co_return sections;
}

}  // namespace

ProjectSection SectionDatabase::noSection(const std::string& projectID) {
  // The project's id serves as both section id and projectID: for project "p1" both are "p1". The
  // colour is empty and the index 0.
  return ProjectSection("", true, projectID, 0, false, projectID, "No Section");
}

Platform::Async<std::optional<ProjectSection>> SectionDatabase::createSection(std::string projectID) const {
  const auto projects = Platform::Dependency<DataManagerKey>{}().projectDB;
  auto looking = projects->fetchProject(projectID);
  const auto project = co_await std::move(looking);
  // Leaves before anything is written. Unlike upsertSection, there is no exception for "inbox"
  // here: it too needs a project record.
  if (!project) co_return std::nullopt;
  auto reading = storedSectionsOf(projectID);
  // The list is in ascending order, so its front has the lowest index: with sections at -1024, 0
  // and 1024 the new one gets -2048.
  const auto existing = co_await std::move(reading);
  // Above every other section, so no other one moves.
  const std::int64_t index = existing.empty() ? 0 : existing.front().index - indexStep;
  const auto id = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  ProjectSection section(project->color, true, id, index, false, projectID, "");

  // If the upload below throws, the section stays in the store and in the shared list, and no
  // event is tracked.
  auto adding = sectionStore()->addSection(section);
  co_await std::move(adding);
  Platform::Shared(SharedKeys::allSections).append(section);
  auto uploading = sectionCloud()->uploadSection(section);
  co_await std::move(uploading);
  track(AppTracker::Event::sectionCreated);
  co_return section;
}

Platform::Async<void> SectionDatabase::upsertSection(ProjectSection section) const {
  const auto db = sectionStore();
  auto reading = db->fetchSection(section.id);
  if (co_await std::move(reading)) {
    // Goes through the registered `sectionDB` rather than this object. Moving `section` is fine
    // because this branch returns before the later uses.
    auto updating = Platform::Dependency<DataManagerKey>{}().sectionDB->updateSection(std::move(section));
    co_await std::move(updating);
    co_return;
  }
  const auto projects = Platform::Dependency<DataManagerKey>{}().projectDB;
  auto looking = projects->fetchProject(section.projectID);
  // The lookup is awaited first, even for "inbox". A missing project is accepted for that id
  // alone, and the throw comes before the store is touched.
  if (!co_await std::move(looking) && section.projectID != "inbox") {
    throw SectionManagerError(SectionManagerError::Code::invalidProjectID);
  }
  auto adding = db->addSection(section);
  co_await std::move(adding);
  Platform::Shared(SharedKeys::allSections).append(section);
  auto uploading = sectionCloud()->uploadSection(section);
  co_await std::move(uploading);
  track(AppTracker::Event::sectionCreated);
}

Platform::Async<void> SectionDatabase::updateSection(ProjectSection section) const {
  // The `true` marks the record as changed; applyRemoteSection passes false for sections that came
  // from the cloud.
  auto writing = sectionStore()->updateSection(section, true);
  co_await std::move(writing);
  Platform::Shared(SharedKeys::allSections).upsert(section);
  // Moved only here, at its last use; the store and the shared list above still needed the value.
  auto uploading = sectionCloud()->uploadSection(std::move(section));
  co_await std::move(uploading);
}

Platform::Async<std::optional<ProjectSection>> SectionDatabase::modifySection(std::string id, SectionChange change,
                                                                           Platform::Date moment) const {
  const auto moments = Platform::Dependency<FieldMomentsKey>{}();
  // Reading, merging and saving happen inside one store call, so another store edit cannot slip in
  // between and be overwritten by a stale copy. The captured references stay valid because the
  // coroutine's frame holds them until the result is awaited.
  auto writing = sectionStore()->run(
      [&id, &change, moment, &moments](Platform::ModelContext& context) -> std::optional<ProjectSection> {
        auto records = context.fetch(Platform::FetchDescriptor<SDProjectSection>(Platform::Property("id") == id));
        if (records.empty()) return std::nullopt;
        auto& record = records.front();
        ProjectSection section = record.toSection();
        // `admit` is asked only when a title is given. If it refuses, the stored title stays, yet
        // the record is still marked, saved and uploaded below.
        if (change.title && moments->admit("section", id, static_cast<int>(SectionChange::Field::title), moment)) {
          section.title = *change.title;
        }
        record.update(section);
        // Set after `update`, so the flag ends up true whatever `update` did to it.
        record.hadChanges = true;
        context.change(record);
        context.save();
        return record.toSection();
      });
  auto written = co_await std::move(writing);
  if (!written) co_return std::nullopt;
  // Publishes the section as read back from the record, not the requested change, so a refused
  // title does not reach the shared list or the cloud.
  Platform::Shared(SharedKeys::allSections).upsert(*written);
  auto uploading = sectionCloud()->uploadSection(*written);
  co_await std::move(uploading);
  co_return written;
}

Platform::Async<void> SectionDatabase::deleteSection(std::string id) const {
  // Deleted here before the store lets it go: an upload still on its way finds it so and queues
  // nothing (ModelActorDatabase::unlessDeletedHere).
  sectionStore()->editMarks().deleted("section", id, Platform::Dependency<Platform::DateKey>{}()());
  auto deleting = sectionStore()->deleteSection(id);
  co_await std::move(deleting);
  // Reached only once the store has completed the delete; if that throws, the section stays in the
  // shared list and the cloud is not asked to delete it.
  Platform::Shared(SharedKeys::allSections).remove(id);
  auto cloudDeleting = sectionCloud()->deleteSection(std::move(id));
  co_await std::move(cloudDeleting);
  track(AppTracker::Event::sectionDeleted);
}

Platform::Async<std::vector<ProjectSection>> SectionDatabase::fetchSectionsOfProject(std::string projectID) const {
  auto reading = storedSectionsOf(projectID);
  auto stored = co_await std::move(reading);
  std::vector<ProjectSection> sections;
  sections.reserve(stored.size() + 1);
  // Placed first regardless of index: a stored section at -1024 still follows it, although its own
  // index is 0.
  sections.push_back(noSection(projectID));
  for (auto& section : stored) sections.push_back(std::move(section));
  co_return sections;
}

Platform::Async<Platform::IdentifiedArray<ProjectSection>> SectionDatabase::fetchAllSections() const {
  auto reading = sectionStore()->fetchSections();
  auto stored = co_await std::move(reading);
  Platform::IdentifiedArray<ProjectSection> sections;
  // Nothing is sorted here; the result follows the order in which the store returns the sections.
  for (auto& section : stored) {
    sections.upsert(std::move(section));
  }
  co_return sections;
}

Platform::Async<void> SectionDatabase::applyRemoteSection(ProjectSection section) const {
  const auto db = sectionStore();
  auto reading = db->fetchSection(section.id);
  // The lookup decides between update and add, so a known id does not get a second record.
  if (co_await std::move(reading)) {
    auto updating = db->updateSection(section, false);
    co_await std::move(updating);
  } else {
    auto adding = db->addSection(section);
    co_await std::move(adding);
  }
  // The path ends here without an upload, which would only send the cloud its own copy back.
  Platform::Shared(SharedKeys::allSections).upsert(std::move(section));
}

Platform::Async<void> SectionDatabase::reorderSections(std::string projectID) const {
  auto reading = storedSectionsOf(std::move(projectID));
  auto sections = co_await std::move(reading);
  std::int64_t position = 0;
  for (auto& section : sections) {
    // Indexes 0, 1024 and 1030 call for 0, 1024 and 2048, so only the third section is written and
    // uploaded.
    const auto wanted = position * indexStep;
    // Advanced before the skip below, so a section that is already right still takes up its slot.
    ++position;
    if (section.index == wanted) continue;
    section.index = wanted;
    // The index alone goes up: a renumbering is no edit of the user's, and a whole copy would
    // overwrite another device's newer edit of the section.
    auto saving = sectionStore()->updateSection(section, true);
    // Each section passes through store, shared list and cloud before the next begins. A throw
    // midway leaves the earlier sections renumbered and the later ones at their old indexes.
    co_await std::move(saving);
    Platform::Shared(SharedKeys::allSections).upsert(section);
    auto uploading = sectionCloud()->uploadIndex(section.id, wanted);
    co_await std::move(uploading);
  }
}

Platform::Async<void> SectionDatabase::renormalizeSectionIndexes(std::int64_t threshold) const {
  // One `try` surrounds the whole sweep, so a failure in one project ends it and the projects
  // after it are not renumbered in this run.
  try {
    auto reading = sectionStore()->fetchSections();
    const auto all = co_await std::move(reading);
    std::map<std::string, std::vector<ProjectSection>> byProject;
    // These copies serve only to measure the gaps; reorderSections reads the project from the
    // store again.
    for (const auto& section : all) byProject[section.projectID].push_back(section);
    for (auto& [projectID, sections] : byProject) {
      // A lone section has no neighbour to be crowded by, whatever its index.
      if (sections.size() < 2) continue;
      sortByIndex(sections);
      bool crowded = false;
      for (std::size_t i = 1; i < sections.size() && !crowded; ++i) {
        const auto low = sections[i - 1].index;
        const auto high = sections[i].index;
        // The gap of two ordered 64-bit indexes always fits an unsigned 64-bit value.
        const auto gap = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
        // With threshold 1, indexes 0 and 1 are crowded and -1024 and 0, a gap of 1024, are not.
        // After sorting, the first test catches equal indexes, so duplicates trigger renumbering
        // even with a negative threshold.
        crowded = high <= low || (threshold >= 0 && gap <= static_cast<std::uint64_t>(threshold));
      }
      if (!crowded) continue;
      auto renumbering = reorderSections(projectID);
      co_await std::move(renumbering);
    }
  } catch (const std::exception& error) {
    logger.error("Section renormalization sweep failed: {}", Platform::priv(error.what()));
  }
}

Platform::Async<void> SectionDatabase::syncLocalChanges() const {
  // Reading through fetchAllSections folds records that share an id into one, so an id is uploaded
  // once per pass.
  auto reading = Platform::Dependency<DataManagerKey>{}().sectionDB->fetchAllSections();
  const auto sections = co_await std::move(reading);
  const auto client = sectionCloud();
  // Uploads run one at a time and do not look at `hadChanges`, so unchanged sections go up as
  // well.
  for (const auto& section : sections) {
    auto uploading = client->uploadSection(section);
    co_await std::move(uploading);
  }
}

Platform::Async<void> SectionDatabase::deleteAllSections() const {
  const auto db = sectionStore();
  auto reading = db->fetchSections();
  // The full list is read before the first delete, so the loop does not walk a collection it is
  // changing.
  const auto stored = co_await std::move(reading);
  for (const auto& section : stored) {
    auto deleting = db->deleteSection(section.id);
    co_await std::move(deleting);
  }
  // Emptied only after the last delete; a throw in the loop leaves the shared list as it was. This
  // method makes no cloud call and tracks no event.
  Platform::Shared(SharedKeys::allSections).set({});
}

}  // namespace Vorna
