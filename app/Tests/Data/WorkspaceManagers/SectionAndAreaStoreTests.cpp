/*
 * Exercises the section, area and tag stores of a workspace on top of a test database. A test
 * writes rows straight through `db` or through the store, calls the store, and then compares three
 * places that have to agree: the stored rows, the shared key that publishes the list, and the
 * calls recorded in `log`. Taking the log also empties it, so a take just before the call under
 * test drops what the setup recorded, and an empty take afterwards proves that nothing was sent.
 * Changes made on this device are expected to upload, while changes applied from remote are
 * expected to stay silent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "core/Sources/Utils/Color.hpp"

namespace {

using testing::ElementsAre;
using Vorna::SharedKeys::allAreas;
using Vorna::SharedKeys::allSections;
using Vorna::SharedKeys::allTags;
using Vorna::Testing::WorkspaceFixture;

struct SectionStore : WorkspaceFixture {
  void storeSection(const ZelCore::ProjectSection& section) { await(db->addSection(section)); }
  // The result starts with the built-in "No Section" entry, so even a project without stored
  // sections gives one element.
  std::vector<std::int64_t> indexesOf(const std::string& projectID) {
    std::vector<std::int64_t> indexes;
    for (const auto& s : await(sections.fetchSectionsOfProject(projectID))) indexes.push_back(s.index);
    return indexes;
  }
};

TEST_F(SectionStore, ProjectSectionsStartWithNoSectionAndNewOnesGoOnTop) {
  // A project that is not stored yields an empty result, with no upload and no tracking event.
  EXPECT_FALSE(await(sections.createSection("missing")));
  EXPECT_TRUE(log->take().empty());

  await(db->addProject(makeProject("P")));
  const auto none = await(sections.fetchSectionsOfProject("P"));
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].title, "No Section");
  EXPECT_EQ(none[0].id, "P");
  EXPECT_EQ(none[0].projectID, "P");

  const auto first = await(sections.createSection("P"));
  EXPECT_EQ(first->index, 0);
  EXPECT_EQ(first->color, "FF0000");
  const auto second = await(sections.createSection("P"));
  // A new section goes 1024 below the top one, 0 - 1024 = -1024, so it sorts first without any
  // other section being rewritten.
  EXPECT_EQ(second->index, -1024);
  // The leading 0 is the built-in entry. The stored sections follow by ascending index: the second
  // at -1024, then the first at 0.
  EXPECT_THAT(indexesOf("P"), ElementsAre(0, -1024, 0));
  // The shared key lists the sections in the order they were created, not by index.
  EXPECT_EQ(idsOf(allSections), first->id + " " + second->id);
  EXPECT_THAT(log->take(), ElementsAre("sectionUpload " + first->id + "#0", "track Section Created",
                                       "sectionUpload " + second->id + "#-1024", "track Section Created"));
}

TEST_F(SectionStore, UpsertNeedsAnExistingProjectExceptTheInbox) {
  // The check comes before the write: after the throw there is neither a row nor an upload.
  EXPECT_THROW(await(sections.upsertSection(makeSection("S", "nowhere"))), Vorna::SectionManagerError);
  EXPECT_FALSE(await(db->fetchSection("S")));
  EXPECT_TRUE(log->take().empty());

  // No project row with the id "inbox" was added here, and the upsert still goes through.
  await(sections.upsertSection(makeSection("I", "inbox", 77)));
  EXPECT_EQ(await(db->fetchSection("I"))->index, 77);
  EXPECT_THAT(log->take(), ElementsAre("sectionUpload I#77", "track Section Created"));

  // The id exists by now, so this is an update: it uploads again but is not tracked as a creation.
  await(sections.upsertSection(makeSection("I", "inbox", 5)));
  const auto updated = await(db->fetchSection("I"));
  EXPECT_EQ(updated->index, 5);
  EXPECT_TRUE(storedFlag<Vorna::SDProjectSection>("I"));
  EXPECT_THAT(log->take(), ElementsAre("sectionUpload I#5"));
}

TEST_F(SectionStore, SweepRenumbersOnlyCrowdedProjectsAndWritesOnlyMovedSections) {
  struct Case {
    std::vector<std::int64_t> indexes;
    std::vector<std::int64_t> after;
    std::size_t uploads;
  };
  // The sweep is called with 2. A gap of 1026 - 1024 = 2 is crowded and a gap of 3 is not. A
  // crowded project is renumbered to position times 1024, so in the first case just the third
  // section moves, to 2048, while {5, 5} moves both. A single section has no gap to measure. In
  // the last case the distance between the two limits does not fit in 64 signed bits; it must
  // still count as wide, not wrap round to a small number.
  const std::vector<Case> cases{
      {{0, 1024, 1026}, {0, 1024, 2048}, 1},
      {{0, 3, 6}, {0, 3, 6}, 0},
      {{5, 5}, {0, 1024}, 2},
      {{9}, {9}, 0},
      {{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
       {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
       0},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    // Project ids have to stay two characters long, "P0" to "P4", because the upload count below
    // cuts them out of the call text by length. More than ten cases would break that.
    const auto project = "P" + std::to_string(c);
    for (std::size_t i = 0; i < cases[c].indexes.size(); ++i) {
      storeSection(makeSection(project + "s" + std::to_string(i), project, cases[c].indexes[i]));
    }
  }
  log->take();
  await(sections.renormalizeSectionIndexes(2));
  std::map<std::string, std::size_t> uploads;
  // A renumbering sends the index alone, never the whole section.
  for (const auto& call : log->take()) {
    EXPECT_TRUE(call.starts_with("sectionIndex ")) << call;
    // From "sectionIndex P0s2#2048" this takes the two characters after the space, "P0".
    uploads[call.substr(call.find(' ') + 1, 2)]++;
  }
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const auto project = "P" + std::to_string(c);
    auto indexes = indexesOf(project);
    // Drops the built-in entry, which the case table does not list.
    indexes.erase(indexes.begin());
    EXPECT_EQ(indexes, cases[c].after) << project;
    EXPECT_EQ(uploads[project], cases[c].uploads) << project;
  }
}

TEST_F(SectionStore, DeletionRemoteChangesAndWipe) {
  // Deleting an id that was never stored still sends the deletion and tracks it.
  await(sections.deleteSection("unknown"));
  EXPECT_THAT(log->take(), ElementsAre("sectionDelete unknown", "track Section Deleted"));

  // The key knows X and R while the database holds neither, so the first remote apply inserts the
  // row and the second updates it.
  Platform::Shared(allSections).set({makeSection("X", "P"), makeSection("R", "P")});
  await(sections.applyRemoteSection(makeSection("R", "P", 3)));
  EXPECT_EQ(await(db->fetchSection("R"))->index, 3);
  await(sections.applyRemoteSection(makeSection("R", "P", 4)));
  EXPECT_FALSE(storedFlag<Vorna::SDProjectSection>("R"));
  // R is replaced in place: it keeps its position after X and is not added twice.
  EXPECT_EQ(idsOf(allSections), "X R");
  EXPECT_EQ(Platform::Shared(allSections).value()[1].index, 4);
  EXPECT_TRUE(log->take().empty());

  await(sections.deleteAllSections());
  EXPECT_TRUE(await(sections.fetchAllSections()).empty());
  EXPECT_TRUE(Platform::Shared(allSections).value().empty());
}

struct AreaStore : WorkspaceFixture {
  // Writes the row without going through the area store, so no upload is recorded for it.
  void storeArea(const ZelCore::Area& area) { await(db->addArea(area)); }
};

TEST_F(AreaStore, LoadingPutsTheBuiltInAreaFirstAndRenumbersTheStoredOnes) {
  const auto empty = await(areas.fetchAllAreas());
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].id, "noArea");
  EXPECT_EQ(empty[0].title, "No Area");
  EXPECT_EQ(empty[0].index, 0);
  EXPECT_EQ(empty[0].color, ZelCore::Color::systemBlue().hexString());
  EXPECT_TRUE(log->take().empty());

  storeArea(makeArea("a", 5));
  storeArea(makeArea("b", 5));
  storeArea(makeArea("c", 9));
  // A stored row under the built-in area's id must not show up as a second "noArea": loading
  // removes it and puts the built-in one at 0. The others are numbered from 1 by position, so 5,
  // 5, 9 become 1, 2, 3, and each of them is uploaded because each changed.
  storeArea(makeArea("noArea", 2));
  const auto loaded = await(areas.fetchAllAreas());
  std::vector<std::string> ids;
  for (const auto& a : loaded) ids.push_back(a.id + "#" + std::to_string(a.index));
  EXPECT_THAT(ids, ElementsAre("noArea#0", "a#1", "b#2", "c#3"));
  EXPECT_THAT(log->take(), ElementsAre("areaIndex a#1", "areaIndex b#2", "areaIndex c#3"));
  EXPECT_EQ(await(db->fetchAreas()).size(), 3u);  // the stored "noArea" is gone
  // The key holds the stored areas without the built-in one that the returned list starts with.
  EXPECT_EQ(idsOf(allAreas), "a b c");
}

TEST_F(AreaStore, LoadingUploadsOnlyTheAreasItRenumbered) {
  // Sending an unchanged copy on every load would overwrite another device's newer edit.
  storeArea(makeArea("a", 1));
  // "a" already has the index of its position, 1, while "b" moves from 7 to 2.
  storeArea(makeArea("b", 7));
  log->take();
  const auto loaded = await(areas.fetchAllAreas());
  EXPECT_EQ(loaded.size(), 3u);
  EXPECT_THAT(log->take(), ElementsAre("areaIndex b#2"));
  // The second load finds the indexes the first one saved, so there is nothing left to send.
  await(areas.fetchAllAreas());
  EXPECT_TRUE(log->take().empty());
  EXPECT_EQ(await(db->fetchArea("b"))->index, 2);
}

TEST_F(AreaStore, TheLimitCountsNewAreasOnlyAndDeletionTakesTheAreasProjects) {
  // 25 stored areas fill the limit. A 26th is refused before it is written, while saving "a3"
  // again passes because that id is already stored.
  for (int i = 0; i < 25; ++i) storeArea(makeArea("a" + std::to_string(i), i + 1));
  EXPECT_THROW(await(areas.addArea(makeArea("new"))), Vorna::WorkspaceLimitError);
  EXPECT_FALSE(await(db->fetchArea("new")));
  auto edit = makeArea("a3", 4);
  edit.title = "Edited";
  await(areas.addArea(edit));
  EXPECT_EQ(await(db->fetchArea("a3"))->title, "Edited");
  await(areas.applyRemoteArea(makeArea("remote")));  // remote areas pass any limit
  EXPECT_TRUE(await(db->fetchArea("remote")));
  log->take();

  await(db->addProject(makeProject("p1", "a3", 4)));
  await(db->addProject(makeProject("p2", "a3", 1)));
  await(db->addProject(makeProject("kept", "a4", 0)));
  await(areas.deleteArea("a3"));
  EXPECT_FALSE(await(db->fetchArea("a3")));
  EXPECT_FALSE(await(db->fetchProject("p1")));
  EXPECT_FALSE(await(db->fetchProject("p2")));
  EXPECT_TRUE(await(db->fetchProject("kept")));
  std::vector<std::string> deletions;
  for (const auto& call : log->take()) {
    if (call.starts_with("projectDelete") || call.starts_with("areaDelete")) deletions.push_back(call);
  }
  // The area goes first, then its projects by ascending third argument: p2 with 1 before p1 with
  // 4. The loop above drops other kinds of calls, so they cannot upset this order check.
  EXPECT_THAT(deletions, ElementsAre("areaDelete a3", "projectDelete p2", "projectDelete p1"));

  await(areas.deleteAllAreas());
  EXPECT_TRUE(await(db->fetchAreas()).empty());
  EXPECT_TRUE(Platform::Shared(allAreas).value().empty());
}

TEST_F(AreaStore, UploadPassSendsEachStoredAreaOnceAfterTheBuiltIn) {
  // The read saves back only what it renumbered, so areas already in order go up once.
  storeArea(makeArea("a", 1));
  storeArea(makeArea("b", 2));
  await(areas.syncLocalChanges());
  // Unlike a load, this pass also uploads the built-in area.
  EXPECT_THAT(log->take(), ElementsAre("areaUpload noArea#0", "areaUpload a#1", "areaUpload b#2"));
}

struct TagStore : WorkspaceFixture {};

TEST_F(TagStore, TagsStayInStepAndADeletedTagLeavesEveryTask) {
  const ZelCore::UserTag red("red", "Red", "FF0000", Platform::Date(1000));
  const ZelCore::UserTag blue("blue", "Blue", "0000FF", Platform::Date(2000));
  await(tags.addTag(red));
  // A tag from remote is stored and published but not sent back, so the log below shows the two
  // saves of "red" alone.
  await(tags.applyRemoteTag(blue));
  auto renamed = red;
  renamed.name = "Crimson";
  await(tags.addTag(renamed));
  // Saving "red" under a new name replaces its entry in place, so it stays ahead of "blue".
  EXPECT_EQ(idsOf(allTags), "red blue");
  EXPECT_EQ(Platform::Shared(allTags).value()[0].name, "Crimson");
  EXPECT_EQ(await(tags.fetchTag("red"))->name, "Crimson");
  EXPECT_THAT(log->take(), ElementsAre("tagUpload red", "tagUpload red"));

  auto tagged = makeTask("T");
  // "red" is listed twice on purpose: deleting the tag has to remove both mentions, not just the
  // first.
  tagged.tags = {"red", "blue", "red"};
  seed(tagged);
  seed(makeTask("U"));
  log->take();
  await(tags.deleteTag("red"));
  EXPECT_EQ(stored("T")->tags, std::vector<std::string>{"blue"});
  EXPECT_EQ(cached("T")->tags, std::vector<std::string>{"blue"});
  EXPECT_FALSE(await(tags.fetchTag("red")));
  EXPECT_EQ(idsOf(allTags), "blue");
  const auto calls = log->take();
  // The tag's own deletion must be the last call, after whatever is sent for the tasks that
  // carried it.
  EXPECT_EQ(calls.back(), "tagDelete red");

  await(tags.syncLocalChanges());
  EXPECT_THAT(log->take(), ElementsAre("tagUpload blue"));
  await(tags.deleteAllTags());
  await(db->save());
  EXPECT_TRUE(await(tags.fetchAllTags()).empty());
  EXPECT_TRUE(Platform::Shared(allTags).value().empty());
}

}  // namespace
