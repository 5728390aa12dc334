// The file of the marks of unsent edits ("unsentEdits.json") as a broken disk, an older version or
// another process may leave it: read through the program's own reader. Reading never throws, and
// writes nothing but the move aside of a file it cannot read (then no mark is kept); a file it read
// stays as it was and reads again the same. An edit and a deletion made after reading are written
// and read back as they were made, and so is a deletion let go for the cloud's.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/RecordEditMarks.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/AtomicFile.hpp"

namespace {

namespace fs = std::filesystem;
using Vorna::Fuzz::check;
using Vorna::RecordEditMarks;

fs::path folder;

// What a set of marks answers about the kinds a file may name, for comparing two reads.
struct Answers {
  std::size_t count = 0;
  std::vector<std::vector<std::string>> deletions;
  std::vector<std::map<std::string, Platform::Date>> taken;
  std::vector<std::optional<Platform::Date>> pruned;
  bool operator==(const Answers&) const = default;
};

Answers answersOf(const RecordEditMarks& marks) {
  Answers answers{marks.count(), {}, {}, {}};
  for (const char* kind : {"task", "project", "area", "section", "tag"}) {
    answers.deletions.push_back(marks.deletions(kind));
    answers.taken.push_back(marks.takenDeletions(kind));
    answers.pruned.push_back(marks.prunedUpTo(kind));
  }
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = Vorna::Fuzz::privateHome() / "marks";
  fs::create_directories(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = Vorna::Fuzz::text(data, size);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const fs::path file = folder / "unsentEdits.json";
  Vorna::Fuzz::writeFile(file, input);

  Answers first;
  {
    const RecordEditMarks marks(file);
    first = answersOf(marks);
  }
  const auto left = Platform::readFileIfExists(file);
  if (left) {
    check(*left == input, "a file that was read stays as it was");
    check(answersOf(RecordEditMarks(file)) == first, "a file that was read reads again the same");
  } else {
    check(first == answersOf(RecordEditMarks()), "a file moved aside keeps no mark");
  }

  const auto now = Platform::Date::fromTimeIntervalSince1970(1'800'000'000.0);
  std::optional<Platform::Date> edited;
  std::optional<Platform::Date> deleted;
  Answers written;
  {
    RecordEditMarks marks(file);
    edited = marks.edited("task", "fuzz-edited", now);
    deleted = marks.deleted("tag", "fuzz-deleted", now);
    // A deletion the cloud took and keeps goes, and moves the kind's stamp let go no backwards.
    const auto before = marks.prunedUpTo("area");
    marks.deleted("area", "fuzz-pruned", now);
    marks.deletionTaken("area", "fuzz-pruned");
    const auto taken = marks.deletion("area", "fuzz-pruned");
    check(marks.deletionsKept("area", {{"fuzz-pruned", *taken}}) == 1, "a deletion the cloud keeps goes");
    const auto after = marks.prunedUpTo("area");
    check(after && (!before || *after >= *before) && *after >= *taken, "the stamp let go never moves back");
    written = answersOf(marks);
  }
  const RecordEditMarks again(file);
  check(again.stamp("task", "fuzz-edited") == edited, "an edit made after reading reads back");
  check(again.deletion("tag", "fuzz-deleted") == deleted, "a deletion made after reading reads back");
  check(!again.deletion("area", "fuzz-pruned"), "a deletion let go reads back as gone");
  check(answersOf(again) == written, "the marks read back are the marks written");
  return 0;
}
