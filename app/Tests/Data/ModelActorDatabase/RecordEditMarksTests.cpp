#include "app/Sources/Data/SwiftData/RecordEditMarks.hpp"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Base/AtomicFile.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace {

using Vorna::RecordEditMarks;

Platform::Date at(double seconds) { return Platform::Date::fromTimeIntervalSince1970(1'800'000'000.0 + seconds); }

// What a set of marks answers, as a text to compare: every mark, deletion and the count.
std::string answers(const RecordEditMarks& marks, const std::vector<std::string>& ids) {
  std::string text = "count " + std::to_string(marks.count()) + "\n";
  for (const char* kind : {"task", "project", "tag"}) {
    for (const auto& id : ids) {
      if (const auto stamp = marks.stamp(kind, id)) text += std::string(kind) + " " + id + " " + std::to_string(stamp->timeIntervalSince1970()) + "\n";
      if (const auto gone = marks.deletion(kind, id)) text += "deleted " + std::string(kind) + " " + id + " " + std::to_string(gone->timeIntervalSince1970()) + "\n";
    }
  }
  return text;
}

ino_t inodeOf(const std::filesystem::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

struct RecordEditMarksFile : testing::Test {
  Platform::Testing::TemporaryFolder folder;
  std::filesystem::path file() const { return folder.path() / "unsentEdits.json"; }
};

// Each change adds a line to the file: read again, it answers as the marks it was written from,
// whatever the changes were and however often the file was written whole again meanwhile.
TEST_F(RecordEditMarksFile, ReadAgainItAnswersAsTheMarksItWasWrittenFrom) {
  const std::vector<std::string> ids = {"a", "b", "c", "d"};
  struct Case {
    const char* name;
    std::function<void(RecordEditMarks&)> changes;
  };
  const std::vector<Case> cases = {
      {"edits", [](RecordEditMarks& m) { m.edited("task", "a", at(1)); m.edited("project", "b", at(2)); m.editedAt("task", "c", at(3)); }},
      {"an edit after a copy heard", [](RecordEditMarks& m) { m.heard("project", {{"b", at(50)}}); m.edited("project", "b", at(2)); }},
      {"shown back and forgotten", [](RecordEditMarks& m) {
         m.edited("task", "a", at(1)); m.edited("task", "b", at(1));
         EXPECT_FALSE(m.keepsOver("task", "a", at(5)));
         m.forget("task", "b");
       }},
      {"deletions", [](RecordEditMarks& m) {
         m.edited("tag", "a", at(1)); m.deleted("tag", "a", at(2)); m.deleted("task", "d", at(3));
         m.forgetDeletion("task", "d");
       }},
      // Taken by the cloud: still a deletion here, no longer counted as unsent; a later copy, or the
      // record saved here again (an undone deletion), ends it.
      {"deletions the cloud took", [](RecordEditMarks& m) {
         m.deleted("tag", "a", at(2)); m.deleted("task", "a", at(3)); m.deleted("task", "c", at(4));
         m.deleted("project", "d", at(5));
         m.deletionTaken("tag", "a"); m.deletionTaken("task", "a"); m.deletionTaken("task", "c"); m.deletionTaken("project", "d");
         m.forgetDeletion("task", "c");
         EXPECT_EQ(m.count(), 0u);
         m.edited("project", "d", at(6));
         EXPECT_FALSE(m.deletion("project", "d"));
         EXPECT_EQ(m.count(), 1u);
         EXPECT_TRUE(m.deletion("tag", "a"));
         EXPECT_TRUE(m.deletions("task").empty());
       }},
      {"many edits of a few records, written whole again between them", [](RecordEditMarks& m) {
         for (int i = 0; i < 500; ++i) m.edited(i % 3 == 0 ? "task" : "tag", i % 2 == 0 ? "a" : "c", at(i));
         m.deleted("tag", "c", at(1000));
       }},
      {"all gone", [](RecordEditMarks& m) { m.edited("task", "a", at(1)); m.forget("task", "a"); }},
      {"cleared, then one more", [](RecordEditMarks& m) { m.edited("task", "a", at(1)); m.clear(); m.edited("tag", "b", at(4)); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    std::filesystem::remove(file());
    std::string live;
    {
      RecordEditMarks marks(file());
      each.changes(marks);
      live = answers(marks, ids);
      {
        // Held, then let go: written once, and read back the same.
        const RecordEditMarks::SavesHeld held(marks);
        marks.edited("task", "b", at(7000));
        marks.forget("task", "b");
      }
      EXPECT_EQ(answers(marks, ids), live);
    }
    EXPECT_EQ(answers(RecordEditMarks(file()), ids), live);
  }
}

// An edit among many marks adds a line instead of writing every mark again; the file is written
// whole again only once it holds more lines than marks. Before, each edit wrote a new file of every
// mark (an import of 50,000 tasks wrote 50,000 files of up to 50,000 marks).
TEST_F(RecordEditMarksFile, AnEditAmongManyMarksAddsALineAndAHeldImportWritesOnce) {
  RecordEditMarks marks(file());
  {
    const RecordEditMarks::SavesHeld held(marks);
    for (int i = 0; i < 2000; ++i) marks.editedAt("task", "t" + std::to_string(i), at(i));
    EXPECT_FALSE(std::filesystem::exists(file())) << "written while held";
  }
  ASSERT_TRUE(std::filesystem::exists(file()));
  const auto size = std::filesystem::file_size(file());
  int rewrites = 0;
  ino_t inode = inodeOf(file());
  for (int i = 0; i < 100; ++i) {
    marks.edited("task", "t" + std::to_string(i), at(5000 + i));
    if (inodeOf(file()) != inode) rewrites += 1;
    inode = inodeOf(file());
  }
  EXPECT_EQ(rewrites, 0);
  EXPECT_LT(std::filesystem::file_size(file()) - size, 100u * 64u);
  EXPECT_EQ(RecordEditMarks(file()).count(), 2000u);
}

// The file an earlier version wrote (one list, no line end) is read, and so is a file whose last
// line was cut short by the program's end; a line broken elsewhere makes the whole file unreadable.
TEST_F(RecordEditMarksFile, AnEarlierVersionsFileAndALastLineCutShortAreRead) {
  const auto stampOf = [](const RecordEditMarks& marks, const char* kind, const char* id) {
    const auto stamp = marks.stamp(kind, id);
    return stamp ? stamp->timeIntervalSince1970() : -1.0;
  };
  Platform::writeFileAtomically(file(), R"([["task","a",5000000],["deleted tag","g",7000000]])");
  {
    RecordEditMarks marks(file());
    EXPECT_EQ(stampOf(marks, "task", "a"), 5.0);
    EXPECT_TRUE(marks.deletion("tag", "g"));
    marks.edited("task", "b", Platform::Date::fromTimeIntervalSince1970(9.0));
  }
  EXPECT_EQ(RecordEditMarks(file()).count(), 3u);

  Platform::writeFileAtomically(file(), "[[\"task\",\"a\",5000000]]\n[\"task\",\"b\",9000000]\n[\"task\",\"a\",null]\n[\"task\",\"c\",1");
  {
    RecordEditMarks marks(file());
    EXPECT_EQ(stampOf(marks, "task", "a"), -1.0);
    EXPECT_EQ(stampOf(marks, "task", "b"), 9.0);
    EXPECT_EQ(stampOf(marks, "task", "c"), -1.0);
    marks.edited("task", "d", Platform::Date::fromTimeIntervalSince1970(11.0));
  }
  EXPECT_EQ(RecordEditMarks(file()).count(), 2u) << "the next write after a cut line writes the file whole";

  Platform::writeFileAtomically(file(), "[[\"task\",\"a\",5000000]]\n[\"task\",\"b\n[\"task\",\"c\",1]\n");
  EXPECT_EQ(RecordEditMarks(file()).count(), 0u);

  // A stamp past the years a timestamp holds makes the file unreadable too (found by the fuzz
  // target: the next edit of that record was stamped one microsecond after it and overflowed).
  Platform::writeFileAtomically(file(), "[[\"task\",\"a\",9223372036854775807]]\n");
  {
    RecordEditMarks marks(file());
    EXPECT_EQ(marks.count(), 0u);
    EXPECT_EQ(marks.edited("task", "a", at(1)), at(1));
  }
}

// A deletion the cloud took goes once the cloud's deletion document is known to hold it (stamped as
// late or later), and the kind keeps the latest stamp so let go: read again, the file holds no mark
// of the deletion but that stamp, which a later pruning only moves forward. A deletion the cloud
// keeps an earlier stamp of, an unsent deletion, and another kind's stay; none is counted unsent.
TEST_F(RecordEditMarksFile, ADeletionTheCloudKeepsGoesAndLeavesTheLatestStampLetGo) {
  {
    RecordEditMarks marks(file());
    for (const char* id : {"a", "b", "c", "d"}) {
      marks.deleted("task", id, at(id[0] - 'a' + 10));
      if (id[0] != 'd') marks.deletionTaken("task", id);
    }
    marks.deleted("tag", "a", at(5));
    marks.deletionTaken("tag", "a");
    EXPECT_EQ(marks.takenDeletions("task").size(), 3u);
    EXPECT_FALSE(marks.prunedUpTo("task"));
    // "c": the cloud's document holds an earlier stamp (not this deletion's); "d" was never taken.
    EXPECT_EQ(marks.deletionsKept("task", {{"a", at(10)}, {"b", at(30)}, {"c", at(1)}, {"d", at(40)}}), 2u);
    EXPECT_EQ(marks.prunedUpTo("task"), at(11)) << "the latest pruned deletion's own stamp";
    EXPECT_EQ(marks.count(), 1u) << "only the unsent deletion counts";
  }
  {
    RecordEditMarks marks(file());
    EXPECT_FALSE(marks.deletion("task", "a"));
    EXPECT_FALSE(marks.deletion("task", "b"));
    EXPECT_EQ(marks.deletion("task", "c"), at(12));
    EXPECT_EQ(marks.deletion("task", "d"), at(13));
    EXPECT_EQ(marks.deletion("tag", "a"), at(5));
    EXPECT_EQ(marks.prunedUpTo("task"), at(11)) << "the stamp let go is kept across a reload";
    EXPECT_FALSE(marks.prunedUpTo("tag"));
    EXPECT_EQ(marks.count(), 1u);
    // "c" pruned later: the stamp moves forward, never back.
    EXPECT_EQ(marks.deletionsKept("task", {{"c", at(12)}}), 1u);
    EXPECT_EQ(marks.deletionsKept("task", {{"a", at(99)}}), 0u) << "nothing left to prune";
  }
  RecordEditMarks again(file());
  EXPECT_EQ(again.prunedUpTo("task"), at(12));
  EXPECT_TRUE(again.takenDeletions("task").empty());
  // A file written before the stamps let go were kept reads as it did.
  Platform::writeFileAtomically(file(), R"([["gone task","a",5000000],["task","b",6000000]])" "\n");
  RecordEditMarks older(file());
  EXPECT_FALSE(older.prunedUpTo("task"));
  EXPECT_EQ(older.deletion("task", "a"), Platform::Date::fromTimeIntervalSince1970(5.0));
  EXPECT_EQ(older.count(), 1u);
}

// A stamp at the last microsecond a timestamp holds (read from the file, heard from the cloud, or
// carried by a task) is kept, and the next edit or deletion of that record is stamped no later:
// the file read again holds every mark. Before, that edit or deletion wrote the stamp one
// microsecond later, which the reader refuses, so the whole file was moved aside and every mark
// lost (found by the fuzz target; its three inputs are corpus rows).
TEST_F(RecordEditMarksFile, TheLastMicrosecondATimestampHoldsIsNeverPassed) {
  const auto lastDate = Platform::Date::fromMicrosecondsSince1970(253'402'300'799'999'999);
  struct Case {
    const char* name;
    const char* file;
    std::function<void(RecordEditMarks&)> changes;
  };
  const std::vector<Case> cases = {
      {"an edit", R"([["task","a",253402300799999999]])", [](RecordEditMarks& m) { m.edited("task", "a", at(1)); }},
      {"a deletion", R"([["tag","a",253402300799999999]])", [](RecordEditMarks& m) { m.deleted("tag", "a", at(1)); }},
      {"a copy", R"([["copy project","a",253402300799999999]])", [](RecordEditMarks& m) { m.edited("project", "a", at(1)); }},
      {"a copy heard", "", [&](RecordEditMarks& m) { m.heard("task", {{"a", lastDate}}); m.deleted("task", "a", at(1)); }},
      {"a task's own stamp", "", [&](RecordEditMarks& m) { m.editedAt("task", "a", lastDate.nextMicrosecond()); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    std::filesystem::remove(file());
    if (*each.file) Platform::writeFileAtomically(file(), std::string(each.file) + "\n");
    std::string live;
    {
      RecordEditMarks marks(file());
      marks.edited("task", "b", at(2));
      each.changes(marks);
      live = answers(marks, {"a", "b"});
    }
    EXPECT_EQ(answers(RecordEditMarks(file()), {"a", "b"}), live);
    EXPECT_TRUE(std::filesystem::exists(file())) << "moved aside";
  }
}

// A step taken back (an undo group that failed) puts back every edit and deletion mark its own
// task changed, in memory and in the file; one that ends keeps them; another task's changes
// meanwhile and the copies heard stay as they are.
TEST_F(RecordEditMarksFile, AStepTakenBackPutsBackTheMarksItChanged) {
  for (const bool takenBack : {true, false}) {
    SCOPED_TRACE(takenBack ? "taken back" : "ended");
    std::filesystem::remove(file());
    const std::vector<std::string> ids = {"a", "b", "c", "d", "e"};
    RecordEditMarks marks(file());
    std::optional<std::uint64_t> running;  // the step of the task that changes the marks
    marks.readStepWith([&running] { return running; });
    marks.edited("task", "a", at(1));
    marks.edited("project", "b", at(1));
    marks.deleted("tag", "c", at(1));

    marks.beginStep(7);
    running = 7;
    marks.editedAt("task", "a", at(5));
    marks.editedAt("task", "a", at(6));
    EXPECT_FALSE(marks.keepsOver("project", "b", at(9)));
    marks.deletionTaken("tag", "c");
    marks.deleted("task", "d", at(5));
    marks.heard("task", {{"a", at(8)}});
    running = 8;  // another task, while the step is open
    marks.edited("project", "e", at(5));
    running = 7;
    const std::string during = answers(marks, ids);
    running.reset();
    marks.endStep(7, takenBack);

    if (takenBack) {
      EXPECT_EQ(marks.stamp("task", "a"), at(1));
      EXPECT_EQ(marks.stamp("project", "b"), at(1));
      EXPECT_TRUE(marks.deletions("tag") == std::vector<std::string>{"c"}) << "the deletion is unsent again";
      EXPECT_FALSE(marks.deletion("task", "d"));
      EXPECT_EQ(marks.stamp("project", "e"), at(5)) << "another task's edit went back";
      EXPECT_EQ(marks.heardStamp("task", "a"), at(8)) << "a copy heard went back";
    } else {
      EXPECT_EQ(answers(marks, ids), during);
    }
    EXPECT_EQ(answers(RecordEditMarks(file()), ids), answers(marks, ids)) << "the file differs";
  }
}

}  // namespace
