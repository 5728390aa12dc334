/*
 * Exercises a model store through two classes: a container opens a store on disk or in memory
 * against a schema, and a context works on that container, holding writes as pending until they
 * are saved or rolled back. Most tests build both, insert notes or labels, then compare what the
 * context reads with the expected values. Where the file itself matters, they look at it through a
 * separate SQLite connection or by opening a second container after the first is destroyed. The
 * container tests at the end cover stores that must be refused, and mostly check the files on disk
 * afterwards.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Tests/Persistence/PersistenceTestModels.hpp"

using namespace Platform;

namespace {

// The environment variable must be set before the tests run, because std::getenv returns null
// otherwise and a path cannot be built from null. Tests that count stored rows also need a
// directory without their file in it: a leftover store would make their first count differ from 0.
std::filesystem::path storeFile(const std::string& name) {
  return std::filesystem::path(std::getenv("VORNA_HOME")) / name;
}

// Keeps the order of the notes, so comparing the result checks the sort as well as the selection.
std::vector<std::string> ids(const std::vector<Note>& notes) {
  std::vector<std::string> out;
  for (const auto& n : notes) out.push_back(n.id);
  return out;
}

// Runs the body and returns the kind of the PersistenceError it throws. Any other exception passes
// through and fails the test in the framework.
template <class F>
PersistenceError::Kind failureOf(F&& body) {
  try {
    body();
  } catch (const PersistenceError& error) {
    // Each refusal tested through this helper must also carry a description, whatever its kind.
    EXPECT_FALSE(error.description().empty());
    return error.kind();
  }
  ADD_FAILURE() << "no error";
  // Reached only when nothing was thrown. The value merely completes the function: no test here
  // expects the storage kind, so the caller's comparison fails along with the failure added above.
  return PersistenceError::Kind::storage;
}

}  // namespace

TEST(ModelContext, PendingChangesAreSeenByFetchesAndReachTheFileOnlyAtSave) {
  const auto file = storeFile("pending.store");
  ModelContainer container(testSchema(), ModelConfiguration::onDisk(file));
  ModelContext context(container);
  auto a = note("a", "first", 2);
  auto b = note("b", "second", 1);
  context.insert(a);
  context.insert(b);
  EXPECT_TRUE(context.hasChanges());
  // Rank 2 for a and 1 for b gives b before a, the reverse of the insertion order, so sorting is
  // seen to cover records that are not saved yet.
  EXPECT_EQ(ids(context.fetch<Note>({Predicate(), {{"rank"}}})), (std::vector<std::string>{"b", "a"}));

  // Another connection to the file sees nothing until the save.
  const auto storedCount = [&] {
    // A new read-only connection for each call sees committed data only. The query also needs the
    // table to exist before the first save, so opening the container must already have created it.
    SQLite::Database reader(file, SQLite::OPEN_READONLY);
    return reader.execAndGet("SELECT count(*) FROM \"Note\"").getInt64();
  };
  EXPECT_EQ(storedCount(), 0);
  context.save();
  EXPECT_FALSE(context.hasChanges());
  EXPECT_EQ(storedCount(), 2);

  // Change and delete are pending too, and rollback discards them.
  auto fetched = context.fetch<Note>(FetchDescriptor<Note>(Property("id") == "a")).front();
  // insert() wrote the store's identity into a, so the fetched record and the caller's own object
  // can be matched by it.
  EXPECT_EQ(fetched.persistentModelID, a.persistentModelID);
  fetched.title = "renamed";
  context.change(fetched);
  context.remove(b);
  // The context already answers with the pending state: a has its new title, and with b removed
  // the count falls from 2 to 1. After the rollback both go back to what was saved.
  EXPECT_EQ(context.model<Note>(a.persistentModelID)->title, "renamed");
  EXPECT_EQ(context.fetchCount<Note>(), 1u);
  context.rollback();
  EXPECT_FALSE(context.hasChanges());
  EXPECT_EQ(context.model<Note>(a.persistentModelID)->title, "first");
  EXPECT_EQ(context.fetchCount<Note>(), 2u);
}

// Held saves write nothing: a batch of saving operations reaches the file in one transaction at
// the first save after the last release, or is rolled back whole.
TEST(ModelContext, HeldSavesReachTheFileTogetherOrNotAtAll) {
  const auto file = storeFile("held.store");
  ModelContainer container(testSchema(), ModelConfiguration::onDisk(file));
  ModelContext context(container);
  const auto storedCount = [&] {
    SQLite::Database reader(file, SQLite::OPEN_READONLY);
    return reader.execAndGet("SELECT count(*) FROM \"Note\"").getInt64();
  };
  context.holdSaves();
  // Holds are counted. Two holds need two releases, so the single release further down still
  // leaves the saves held.
  context.holdSaves();
  auto a = note("a", "first", 1);
  context.insert(a);
  // Under a hold this call neither writes nor throws; the insert simply stays pending.
  context.save();
  context.releaseSaves();
  auto b = note("b", "second", 2);
  context.insert(b);
  context.save();  // still held once
  EXPECT_TRUE(context.hasChanges());
  EXPECT_EQ(storedCount(), 0);
  context.releaseSaves();
  context.save();
  EXPECT_FALSE(context.hasChanges());
  EXPECT_EQ(storedCount(), 2);

  context.holdSaves();
  auto c = note("c", "third", 3);
  context.insert(c);
  context.save();
  // A rollback inside a hold drops c although save() was already called for it. The save after the
  // release then has nothing to write, and the file keeps its 2 notes.
  context.rollback();
  context.releaseSaves();
  context.save();
  EXPECT_EQ(storedCount(), 2);
  // The three holds above are matched by three releases, so this fourth one has no hold to end. It
  // throws std::logic_error and not a PersistenceError, which is why failureOf is not used.
  EXPECT_THROW(context.releaseSaves(), std::logic_error);
}

TEST(ModelContext, InsertingAStoredIdUpdatesThatRecord) {
  ModelContainer container(testSchema(), ModelConfiguration::inMemory());
  ModelContext context(container);
  auto first = note("same", "old", 1);
  context.insert(first);
  context.save();
  auto second = note("same", "new", 5);
  second.tags = {"x", "y"};
  context.insert(second);
  // insert() matches on the id and gives the second object the identity of the record already
  // stored, so both objects now stand for one record.
  EXPECT_EQ(second.persistentModelID, first.persistentModelID);
  context.save();
  const auto all = context.fetch<Note>();
  // One record holding all the values of the second note: title, rank and tags are replaced
  // together.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].title, "new");
  EXPECT_EQ(all[0].rank, 5);
  EXPECT_EQ(all[0].tags, (TextList{"x", "y"}));

  // A pending insert is upserted the same way; a change to a taken id is refused.
  auto pending = note("other", "p");
  context.insert(pending);
  auto again = note("other", "q");
  context.insert(again);
  EXPECT_EQ(context.fetchCount<Note>(), 2u);
  // This copy keeps the identity of the record "same" and takes the id of the pending record
  // "other". insert() would update the holder of that id, while change() refuses, and both records
  // remain.
  auto renamed = all[0];
  renamed.id = "other";
  EXPECT_EQ(failureOf([&] { context.change(renamed); }), PersistenceError::Kind::duplicateID);
  EXPECT_EQ(context.fetchCount<Note>(), 2u);
}

TEST(ModelContext, WriteCountsGrowWithTheWritesOfTheirKindAndWithEveryDiscard) {
  ModelContainer container(testSchema(), ModelConfiguration::inMemory());
  ModelContext context(container);
  auto first = note("n1", "One");
  auto label = Label{"l1", "Label", {}};
  // One action and whether it must raise the write count of each kind. Only growth is checked, not
  // by how much.
  struct Step {
    const char* name;
    std::function<void()> run;
    bool notesGrow;
    bool labelsGrow;
  };
  // The steps run in order on one context and build on each other. The rollback step discards the
  // pending change to the note and the pending label, so both counts grow; the saved note survives
  // it, which gives the next step a note to remove. The label is gone by the last step, and
  // removing it neither throws nor counts as a write.
  const std::vector<Step> steps = {
      {"insert a note", [&] { context.insert(first); }, true, false},
      {"save", [&] { context.save(); }, false, false},
      {"fetch", [&] { context.fetch<Note>(); }, false, false},
      {"change a note", [&] {
         first.title = "Renamed";
         context.change(first);
       }, true, false},
      {"insert a label", [&] { context.insert(label); }, false, true},
      {"remove no note", [&] { context.removeAll<Note>(Property("id") == "none"); }, false, false},
      {"discard the pending writes", [&] { context.rollback(); }, true, true},
      {"remove every note", [&] { context.removeAll<Note>(); }, true, false},
      {"remove a label that is gone", [&] { context.remove(label); }, false, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Read again before each step, so that growth caused by earlier steps does not count.
    const auto notes = context.writeCount<Note>();
    const auto labels = context.writeCount<Label>();
    step.run();
    EXPECT_EQ(context.writeCount<Note>() > notes, step.notesGrow);
    EXPECT_EQ(context.writeCount<Label>() > labels, step.labelsGrow);
  }
}

// A kind's stamp stays in the file until a write to a record of that kind removes it with the
// write's own transaction; a write taken back brings it back, and a write after that removes it
// again. What the context reads is what a later opening of the file finds.
TEST(ModelContext, AStampStaysInTheFileUntilAWriteOfItsKind) {
  const auto file = storeFile("stamps.store");
  // One action on a freshly stamped store, and whether the stamp of each kind must still be there
  // after the following save.
  struct Step {
    const char* name;
    std::function<void(ModelContext&)> run;
    bool noteStampStays;
    bool labelStampStays;
  };
  // Fetches the record anew on each call, so it also works after a rollback. Passing the title
  // "Held", which the record already has, is still a write and removes the stamp.
  const auto change = [](ModelContext& context, std::string title) {
    auto held = context.fetch<Note>(FetchDescriptor<Note>(Property("id") == "held")).front();
    held.title = std::move(title);
    context.change(held);
  };
  const std::vector<Step> steps = {
      {"nothing written", [](ModelContext& context) { context.fetch<Note>(); }, true, true},
      {"a note inserted", [](ModelContext& context) {
         auto added = note("added", "Added");
         context.insert(added);
       }, false, true},
      {"a note inserted with a held id", [](ModelContext& context) {
         auto again = note("held", "Again");
         context.insert(again);
       }, false, true},
      {"a note changed", [&](ModelContext& context) { change(context, "Changed"); }, false, true},
      {"a note changed to the values it holds", [&](ModelContext& context) { change(context, "Held"); }, false, true},
      {"a note removed", [](ModelContext& context) {
         context.remove(context.fetch<Note>(FetchDescriptor<Note>(Property("id") == "held")).front());
       }, false, true},
      {"every note removed", [](ModelContext& context) { context.removeAll<Note>(); }, false, true},
      {"a label inserted", [](ModelContext& context) {
         Label label{"l2", "Other", {}};
         context.insert(label);
       }, true, false},
      {"a note's change taken back", [&](ModelContext& context) {
         // The change takes the stamp away only as pending work, so the rollback restores it and
         // the save that follows leaves it in the file.
         change(context, "Changed");
         context.rollback();
       }, true, true},
      {"a note changed after a change taken back", [&](ModelContext& context) {
         change(context, "Changed");
         context.rollback();
         // The restored stamp gets no lasting protection: this second change removes it again, and
         // the next save makes that permanent.
         change(context, "Changed again");
       }, false, true},
      {"a captured insert reverted", [](ModelContext& context) {
         // Captures the writes of one operation so that they can be undone after they were saved.
         // The insert runs inside the scope that ties it to the token, and endCapture() hands back
         // the changes that revert() takes.
         const auto op = OperationToken::make();
         context.beginCapture(op);
         {
           ModelContext::OperationScope scope(context, op);
           auto added = note("added", "Added");
           context.insert(added);
         }
         const auto changes = context.endCapture(op);
         context.save();
         // The captured insert has already removed the stamp, so it is put and saved again. Only
         // then does its absence at the end show that revert() itself counts as a write of notes.
         context.putStamp<Note>("s1");
         context.save();
         context.revert(changes);
       }, false, true},
      {"a note written after the stamp was put again", [&](ModelContext& context) {
         // Put and change are pending together here. The later write wins, so the save leaves no
         // stamp even though one was put just before.
         context.putStamp<Note>("s1");
         change(context, "Changed");
       }, false, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Each step needs a new store; the stamps and records of the step before would otherwise still
    // be in the file.
    std::filesystem::remove(file);
    {
      ModelContainer container(testSchema(), ModelConfiguration::onDisk(file));
      ModelContext context(container);
      auto held = note("held", "Held");
      context.insert(held);
      Label label{"l1", "Label", {}};
      context.insert(label);
      EXPECT_EQ(context.stampOf<Note>(), std::nullopt);
      // The stamps are put after the inserts because a write removes the stamp of its kind. In the
      // other order, none would be left for the steps to test.
      context.putStamp<Note>("s1");
      context.putStamp<Label>("s2");
      context.save();
      EXPECT_EQ(context.stampOf<Note>(), "s1");
      step.run(context);
      context.save();
      EXPECT_EQ(context.stampOf<Note>(), step.noteStampStays ? std::optional<std::string>("s1") : std::nullopt);
      EXPECT_EQ(context.stampOf<Label>(), step.labelStampStays ? std::optional<std::string>("s2") : std::nullopt);
    }
    // The first container and context are destroyed by now, so these values come from the file and
    // not from the memory of the context that wrote them.
    ModelContainer reopened(testSchema(), ModelConfiguration::onDisk(file));
    ModelContext context(reopened);
    EXPECT_EQ(context.stampOf<Note>(), step.noteStampStays ? std::optional<std::string>("s1") : std::nullopt);
    EXPECT_EQ(context.stampOf<Label>(), step.labelStampStays ? std::optional<std::string>("s2") : std::nullopt);
  }
}

TEST(ModelContext, RecordsOutsideTheStoreAreRefusedAndHaveTheirOwnIdentity) {
  ModelContainer container(testSchema(), ModelConfiguration::inMemory());
  ModelContext context(container);
  auto stored = note("n", "t");
  context.insert(stored);
  // Never inserted, so it has an identity of its own although its id and title equal those of the
  // stored note. change() and remove() go by that identity and refuse it.
  const auto detached = note("n", "t");
  EXPECT_NE(detached.persistentModelID, stored.persistentModelID);
  EXPECT_NE(note("n", "t").persistentModelID, detached.persistentModelID);
  EXPECT_EQ(failureOf([&] { context.change(detached); }), PersistenceError::Kind::notInContext);
  EXPECT_EQ(failureOf([&] { context.remove(detached); }), PersistenceError::Kind::notInContext);
  // Looking up an unknown identity gives an empty result where change() and remove() throw.
  EXPECT_FALSE(context.model<Note>(detached.persistentModelID));
  // The first context is still alive, and a container accepts only one at a time.
  EXPECT_EQ(failureOf([&] { ModelContext second(container); }), PersistenceError::Kind::contextInUse);
  Note wrongShape = note("", "x");
  // Raw values go around the typed fields of Note, which is how a text can end up where the schema
  // wants another type.
  auto values = wrongShape.persistentValues();
  values[2] = std::string("not a number");
  EXPECT_EQ(failureOf([&] { context.insertValues(Note::entitySchema(), values); }),
            PersistenceError::Kind::invalidRequest);
}

TEST(ModelContext, PredicatesAndSorts) {
  ModelContainer container(testSchema(), ModelConfiguration::inMemory());
  ModelContext context(container);
  const Date day(800000000.0);
  // c and d share rank 2 to show how ties are ordered, and neither gets a due date, so they are
  // the absent values in the cases below.
  std::vector<Note> notes{note("a", "Alpha", 3), note("b", "beta", 1), note("c", "Gamma x' OR 1=1 --", 2),
                          note("d", "delta", 2)};
  notes[0].due = day;
  notes[1].due = day.addingTimeInterval(86400);
  notes[1].done = true;
  notes[2].tags = {"work", "home"};
  notes[3].flags = {{"star", true}};
  for (auto& n : notes) context.insert(n);
  context.save();

  struct Case {
    const char* name;
    Predicate predicate;
    std::vector<SortDescriptor> sort;
    std::vector<std::string> expected;
  };
  // In the date range, b falls exactly on the excluded upper bound, so only a matches. Inequality
  // keeps records without a date, unlike a plain SQL comparison with NULL. With both keys
  // reversed, rank 3 puts a first, then "delta" sorts above "Gamma" within rank 2, giving a, d, c,
  // b. By bytes, capitals come before small letters: a, c, b, d.
  const std::vector<Case> cases{
      {"all in store order", Predicate(), {}, {"a", "b", "c", "d"}},
      {"equal text", Property("title") == "beta", {}, {"b"}},
      {"quote in a value is only a value", Property("title") == "Gamma x' OR 1=1 --", {}, {"c"}},
      {"bool", Property("done") == true, {}, {"b"}},
      {"negated bool", !(Property("done") == true), {}, {"a", "c", "d"}},
      {"absent", Property("due") == std::nullopt, {}, {"c", "d"}},
      {"present", Property("due") != std::nullopt, {}, {"a", "b"}},
      {"not equal keeps absent", Property("due") != day, {}, {"b", "c", "d"}},
      {"negated equal keeps absent", !(Property("due") == day), {}, {"b", "c", "d"}},
      {"date range", Property("due") >= day && Property("due") < day.addingTimeInterval(86400), {}, {"a"}},
      {"ordering never holds for absent", Property("due") < day.addingTimeInterval(1e9), {}, {"a", "b"}},
      {"or", Property("rank") == 3 || Property("rank") == 1, {}, {"a", "b"}},
      {"in with absent", Property("due").isIn(std::vector<PropertyValue>{std::monostate{}, day}), {}, {"a", "c", "d"}},
      {"empty in", Property("rank").isIn(std::vector<std::int64_t>{}), {}, {}},
      {"substring is case-sensitive", Property("title").contains("eta"), {}, {"b"}},
      {"list element", Property("tags").contains("home"), {}, {"c"}},
      {"map key", Property("flags").contains("star"), {}, {"d"}},
      {"sort ties keep store order", Predicate(), {{"rank", SortOrder::forward}}, {"b", "c", "d", "a"}},
      {"two keys, reverse", Predicate(), {{"rank", SortOrder::reverse}, {"title", SortOrder::reverse}}, {"a", "d", "c", "b"}},
      {"absent first forward", Predicate(), {{"due"}}, {"c", "d", "a", "b"}},
      {"text by bytes", Predicate(), {{"title"}}, {"a", "c", "b", "d"}},
  };
  for (const auto& c : cases) {
    // Fetching, counting and converting must agree on every case, so a change to how one of them
    // handles predicates or sorts has to hold for the others.
    EXPECT_EQ(ids(context.fetch<Note>(FetchDescriptor<Note>(c.predicate, c.sort))), c.expected) << c.name;
    EXPECT_EQ(context.fetchCount<Note>(FetchDescriptor<Note>(c.predicate, c.sort)), c.expected.size()) << c.name;
    EXPECT_EQ(context.fetchConverted(FetchDescriptor<Note>(c.predicate, c.sort), [](Note&& n) { return n.id; }), c.expected)
        << c.name;
  }

  FetchDescriptor<Note> page(Predicate(), {{"rank"}});
  // By rank the order is b, c, d, a. Skipping one and taking two leaves c and d, and the count
  // respects the same limits, giving 2 and not 4.
  page.fetchLimit = 2;
  page.fetchOffset = 1;
  EXPECT_EQ(ids(context.fetch(page)), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(context.fetchCount(page), 2u);

  // Grouped counts see pending changes too.
  auto pending = note("e", "epsilon", 2);
  context.insert(pending);
  // Leaving out a, the notes c, d and the pending e share false and 2, which makes a group of 3,
  // while b stands alone with true and 1. The checks below also rely on the groups coming back in
  // that order.
  const auto groups = context.fetchGroupCounts<Note>(FetchDescriptor<Note>(Property("id") != "a"), {"done", "rank"});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].values, (std::vector<PropertyValue>{false, std::int64_t{2}}));
  EXPECT_EQ(groups[0].count, 3u);
  EXPECT_EQ(groups[1].values, (std::vector<PropertyValue>{true, std::int64_t{1}}));
  EXPECT_EQ(groups[1].count, 1u);
  context.rollback();

  // Returns the number of records removed: c and d. The rollback just before matters, since e also
  // had rank 2 and would have made it 3.
  EXPECT_EQ(context.removeAll<Note>(Property("rank") == 2), 2u);
  EXPECT_EQ(ids(context.fetch<Note>()), (std::vector<std::string>{"a", "b"}));

  // In turn: an unknown property, a value of the wrong type, an ordering against an absent value,
  // an ordering on a list, and contains on a number.
  const std::vector<Predicate> refused{Property("missing") == 1, Property("rank") == "text", Property("rank") < std::nullopt,
                                       Property("tags") < "x", Property("rank").contains("1")};
  for (const auto& predicate : refused) {
    EXPECT_EQ(failureOf([&] { context.fetch<Note>(FetchDescriptor<Note>(predicate)); }),
              PersistenceError::Kind::invalidRequest);
  }
  // A sort key has to name a property of the entity, so text with a quote in it is refused as a
  // request and not run.
  EXPECT_EQ(failureOf([&] { context.fetch<Note>(FetchDescriptor<Note>(Predicate(), {{"title\" --"}})); }),
            PersistenceError::Kind::invalidRequest);
}

TEST(ModelContext, GreatestValueOfTheMatchingRecords) {
  ModelContainer container(testSchema(), ModelConfiguration::inMemory());
  ModelContext context(container);
  const Date day(800000000.0);
  std::vector<Note> notes{note("a", "Alpha", 3), note("b", "beta", 1), note("c", "Gamma", 2), note("d", "delta", 2)};
  notes[0].due = day;
  notes[1].due = day.addingTimeInterval(86400);
  notes[1].done = true;
  for (auto& n : notes) context.insert(n);
  context.save();
  struct Case {
    const char* name;
    Predicate predicate;
    const char* property;
    std::optional<PropertyValue> expected;
  };
  // Without rank 3 the remaining ranks are 1, 2 and 2, so the greatest is 2. By bytes "delta" is
  // above "beta", and both are above the capitalised titles. An empty result stands both for no
  // matching record and for matches that have no value.
  const std::vector<Case> cases{
      {"all", Predicate(), "rank", std::int64_t{3}},
      {"some", Property("rank") != 3, "rank", std::int64_t{2}},
      {"one", Property("done") == true, "rank", std::int64_t{1}},
      {"none", Property("id") == "missing", "rank", std::nullopt},
      {"text by bytes", Predicate(), "title", std::string("delta")},
      {"absent values passed over", Predicate(), "due", day.addingTimeInterval(86400)},
      {"only absent values", Property("id") == "c", "due", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(context.fetchGreatest(FetchDescriptor<Note>(c.predicate), c.property), c.expected) << c.name;
  }
  auto pending = note("e", "epsilon", 9);
  context.insert(pending);
  // The pending rank 9 counts at once, and after the rollback the greatest is 3 again.
  EXPECT_EQ(context.fetchGreatest(FetchDescriptor<Note>(), "rank"), PropertyValue(std::int64_t{9}));
  context.rollback();
  EXPECT_EQ(context.fetchGreatest(FetchDescriptor<Note>(), "rank"), PropertyValue(std::int64_t{3}));
  // A list, a map and an unknown name have no greatest value to return, so they are refused
  // instead of giving an empty result.
  for (const char* refused : {"tags", "flags", "missing"}) {
    EXPECT_EQ(failureOf([&] { context.fetchGreatest(FetchDescriptor<Note>(), refused); }),
              PersistenceError::Kind::invalidRequest)
        << refused;
  }
}

TEST(ModelContext, DatesAndTextSurviveTheFileExactly) {
  const auto file = storeFile("exact.store");
  // The comparisons below are exact. For instance, 0.1 + 0.2 is 0.30000000000000004 as a double
  // and must not come back as 0.3.
  const std::vector<double> stamps{0.1 + 0.2, -63114076800.0, 787654321.123456789, 1e-300, 5e15 + 0.5};
  {
    ModelContainer container(testSchema(), ModelConfiguration::onDisk(file));
    ModelContext context(container);
    for (std::size_t i = 0; i < stamps.size(); ++i) {
      // The length is given because a plain C string would end at the zero byte after "nul": 3
      // letters, the zero, 6 letters, a space and 2 bytes for é make 13. The ranks run from -2 to
      // 2, so negative numbers are stored too.
      auto n = note("n" + std::to_string(i), std::string("nul\0inside é", 13), static_cast<std::int64_t>(i) - 2);
      n.due = Date(stamps[i]);
      n.flags = {{"a", true}, {"b", false}};
      context.insert(n);
    }
    context.save();
  }
  ModelContainer container(testSchema(), ModelConfiguration::onDisk(file));
  ModelContext context(container);
  // Sorting by id lines the notes up with the stamps only while the index has one digit; with more
  // than ten stamps, "n10" would come before "n2".
  const auto notes = context.fetch<Note>({Predicate(), {{"id"}}});
  ASSERT_EQ(notes.size(), stamps.size());
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    EXPECT_EQ(notes[i].due->timeIntervalSinceReferenceDate(), stamps[i]);
    EXPECT_EQ(notes[i].title, std::string("nul\0inside é", 13));
    EXPECT_EQ(notes[i].flags, (TextBoolMap{{"a", true}, {"b", false}}));
    // The date must also be found by equality, so a value used in a predicate has to match the
    // stored one exactly.
    EXPECT_EQ(context.fetchCount<Note>(FetchDescriptor<Note>(Property("due") == Date(stamps[i]))), 1u);
  }
}

TEST(ModelContainer, StoresThatDoNotFitAreRefusedAndLeftAsTheyAre) {
  const auto file = storeFile("versions.store");
  { ModelContainer created(testSchema(), ModelConfiguration::onDisk(file)); }
  // Opening alone creates the file; nothing has been saved.
  EXPECT_TRUE(std::filesystem::exists(file));
  // The refusals must leave the store usable, which the last opening in this group proves by using
  // the first schema again.
  EXPECT_EQ(failureOf([&] { ModelContainer newer(testSchema({2, 0, 0}), ModelConfiguration::onDisk(file)); }),
            PersistenceError::Kind::incompatibleVersion);
  // A schema that leaves out a stored entity is accepted, while one that describes Label with
  // nothing but an id contradicts what the file holds and is refused.
  Schema fewer{{1, 0, 0}, {Note::entitySchema()}};
  Schema other{{1, 0, 0}, {Note::entitySchema(), EntitySchema{"Label", {{"id", PropertyType::text, false, true}}, {}}}};
  EXPECT_NO_THROW(ModelContainer(fewer, ModelConfiguration::onDisk(file)));
  EXPECT_EQ(failureOf([&] { ModelContainer(other, ModelConfiguration::onDisk(file)); }),
            PersistenceError::Kind::schemaMismatch);
  { ModelContainer again(testSchema(), ModelConfiguration::onDisk(file)); }

  const auto garbage = storeFile("garbage.store");
  const std::string junk(4096, 'x');
  std::FILE* out = std::fopen(garbage.c_str(), "wb");
  std::fwrite(junk.data(), 1, junk.size(), out);
  std::fclose(out);
  // SQLite keeps its write-ahead log beside the database under the same name with "-wal" added, so
  // this file passes for the log of the garbage store.
  const auto log = std::filesystem::path(garbage.string() + "-wal");
  std::FILE* logOut = std::fopen(log.c_str(), "wb");
  std::fwrite("log", 1, 3, logOut);
  std::fclose(logOut);
  EXPECT_EQ(failureOf([&] { ModelContainer(testSchema(), ModelConfiguration::onDisk(garbage)); }),
            PersistenceError::Kind::notAStore);
  EXPECT_EQ(std::filesystem::file_size(garbage), junk.size());
  // The engine would have deleted the log of a file it cannot read.
  EXPECT_EQ(std::filesystem::file_size(log), 3u);
  // SQLite takes an empty file for a new database. With a log beside it the container must still
  // refuse, and the log must stay.
  std::filesystem::resize_file(garbage, 0);
  EXPECT_EQ(failureOf([&] { ModelContainer(testSchema(), ModelConfiguration::onDisk(garbage)); }),
            PersistenceError::Kind::notAStore);
  EXPECT_EQ(std::filesystem::file_size(log), 3u);

  // The parent of this path is a regular file, so nothing can be opened or created there. That is
  // cannotOpen and not notAStore.
  EXPECT_EQ(failureOf([&] { ModelContainer(testSchema(), ModelConfiguration::onDisk(garbage / "inside.store")); }),
            PersistenceError::Kind::cannotOpen);

  // A log whose store file is gone: the engine would make a new file and delete the log with the
  // newest saves. Nothing is made or touched.
  const auto lost = storeFile("lost.store");
  const auto lostLog = std::filesystem::path(lost.string() + "-wal");
  std::FILE* lostOut = std::fopen(lostLog.c_str(), "wb");
  std::fwrite("newest", 1, 6, lostOut);
  std::fclose(lostOut);
  EXPECT_EQ(failureOf([&] { ModelContainer(testSchema(), ModelConfiguration::onDisk(lost)); }),
            PersistenceError::Kind::cannotOpen);
  EXPECT_FALSE(std::filesystem::exists(lost));
  EXPECT_EQ(std::filesystem::file_size(lostLog), 6u);
  // A quote would end a quoted SQL name early, so an entity name that contains one is refused,
  // even for a store in memory.
  Schema unsafe{{1, 0, 0}, {EntitySchema{"Bad\"Name", {{"id", PropertyType::text, false, true}}, {}}}};
  EXPECT_EQ(failureOf([&] { ModelContainer(unsafe, ModelConfiguration::inMemory()); }),
            PersistenceError::Kind::invalidRequest);
}

// The engine would open a write-protected file for reading only; such a store cannot save, so it is
// not opened at all.
TEST(ModelContainer, AStoreThatCanOnlyBeReadIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "write protection does not hold for root";
  const auto file = storeFile("protected.store");
  { ModelContainer created(testSchema(), ModelConfiguration::onDisk(file)); }
  // Replaces all permission bits, leaving only read access for the owner. The container that
  // created the file is already closed.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  EXPECT_EQ(failureOf([&] { ModelContainer(testSchema(), ModelConfiguration::onDisk(file)); }),
            PersistenceError::Kind::cannotOpen);
  // Gives write access back; otherwise a later run in the same directory would already be refused
  // at its first opening of this file.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
