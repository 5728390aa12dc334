/*
 * Checks that a note read straight from its row equals one built from the fetched value list, and
 * that a reader which does not match the schema is refused. The first test saves a note, rewrites
 * one column through a separate SQLite connection, reopens the store and compares both readings.
 * The second fetches through types that inherit Note's schema but read its columns differently.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Tests/Persistence/PersistenceTestModels.hpp"

using namespace Platform;

namespace {

// VORNA_HOME must be set before the tests run, because a path cannot be built from the null that
// getenv returns otherwise.
std::filesystem::path homeFile(const std::string& name) {
  return std::filesystem::path(std::getenv("VORNA_HOME")) / name;
}

// Writes a list or map column by hand, as another program (or a damaged file) might have left it.
void overwriteColumn(const std::filesystem::path& file, const char* column, const std::string& text) {
  // Without the create flag a wrong path throws instead of leaving a new empty database behind.
  SQLite::Database database(file, SQLite::OPEN_READWRITE);
  // A column name cannot be a bound parameter, so it is joined into the statement and only the
  // text is bound. There is no WHERE clause: every note is overwritten, and the test stores just
  // one.
  SQLite::Statement update(database, std::string("UPDATE \"Note\" SET \"") + column + "\" = ?");
  update.bind(1, text);
  update.exec();
}

TEST(RowReader, ListAndMapTextsReadAsTheValueListReadsThem) {
  struct Row {
    const char* name;
    const char* column;
    std::string text;
  };
  // The rows give no expected result, since the value list's reading is the reference, even for
  // damaged text.
  const std::vector<Row> rows = {
      {"empty list", "tags", "[]"},
      {"plain texts", "tags", R"(["a","bc",""])"},
      {"escapes", "tags", R"(["a\"b","tab\there","caf\u00e9"])"},
      {"other bytes", "tags", "[\"caf\xc3\xa9\",\"x\"]"},
      {"not UTF-8", "tags", "[\"a\xff\"]"},
      {"values of other kinds left out", "tags", R"(["a",1,null,"b"])"},
      {"spacing", "tags", R"([ "a" , "b" ])"},
      {"trailing comma", "tags", R"(["a",])"},
      {"unterminated", "tags", R"(["a)"},
      {"closed twice", "tags", R"(["a"]])"},
      {"an object", "tags", R"({"a":true})"},
      {"not JSON", "tags", "tags"},
      {"map", "flags", R"({"a":true,"b":false,"c":1})"},
      {"map from a list", "flags", R"(["a"])"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto file = homeFile(std::string("rows-") + row.name + ".store");
    // A store left by an earlier run would already hold a note and upset the count of one below.
    std::filesystem::remove(file);
    {
      // The inner scope destroys this context and container before the column is overwritten, so
      // the second container opens the file with the changed text already in it.
      ModelContainer container(testSchema(), ModelConfiguration::onDisk(file));
      ModelContext context(container);
      auto stored = note("n1", "One");
      context.insert(stored);
      context.save();
    }
    overwriteColumn(file, row.column, row.text);
    ModelContainer container(testSchema(), ModelConfiguration::onDisk(file));
    ModelContext context(container);
    const auto values = context.fetchValues(Note::entitySchema(), {});
    ASSERT_EQ(values.size(), 1U);
    const auto expected = Note::fromPersistentValues(values.front().values);
    const auto fetched = context.fetch<Note>();
    ASSERT_EQ(fetched.size(), 1U);
    EXPECT_EQ(fetched.front().tags, expected.tags);
    EXPECT_EQ(fetched.front().flags, expected.flags);
    // Looking a note up by its identifier is a separate call from the fetch, so it is held to the
    // same result.
    const auto one = context.model<Note>(fetched.front().persistentModelID);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->tags, expected.tags);
    EXPECT_EQ(one->flags, expected.flags);
  }
}

// Readers that fall out of step with the schema they share with Note.
struct NoteReadInTheWrongOrder : Note {
  static NoteReadInTheWrongOrder fromStoredRow(RowReader& row) {
    NoteReadInTheWrongOrder note;
    // The second column is the text title, but this reader offers the integer rank for it.
    row(note.id, note.rank, note.title);
    return note;
  }
  static NoteReadInTheWrongOrder fromPersistentValues(const RecordValues&) { return {}; }
};

struct NoteReadInPart : Note {
  static NoteReadInPart fromStoredRow(RowReader& row) {
    NoteReadInPart note;
    // Both kinds are right here; what is wrong is that two fields are given for seven columns.
    row(note.id, note.title);
    return note;
  }
  static NoteReadInPart fromPersistentValues(const RecordValues&) { return {}; }
};

struct NoteWithARequiredDue : Note {
  static NoteWithARequiredDue fromStoredRow(RowReader& row) {
    NoteWithARequiredDue note;
    // A plain Date cannot stand for a missing value, while the schema lets due be absent.
    Date due;
    row(note.id, note.title, note.rank, note.done, due, note.tags, note.flags);
    return note;
  }
  static NoteWithARequiredDue fromPersistentValues(const RecordValues&) { return {}; }
};

template <class T>
PersistenceError::Kind fetchFailure(ModelContext& context) {
  try {
    context.fetch<T>();
  } catch (const PersistenceError& error) {
    return error.kind();
  }
  // Reached only when nothing was thrown. The kind returned next differs from the invalidRequest
  // the callers expect, so their comparison fails too.
  ADD_FAILURE() << "the fetch succeeded";
  return PersistenceError::Kind::storage;
}

TEST(RowReader, AReaderOutOfStepWithItsSchemaFailsInsteadOfFillingWrongFields) {
  ModelContainer container(testSchema(), ModelConfiguration::inMemory());
  ModelContext context(container);
  // Due stays unset on purpose: NoteWithARequiredDue fails only if the stored value is absent.
  auto stored = note("n1", "One", 3);
  context.insert(stored);
  EXPECT_EQ(fetchFailure<NoteReadInTheWrongOrder>(context), PersistenceError::Kind::invalidRequest);
  EXPECT_EQ(fetchFailure<NoteReadInPart>(context), PersistenceError::Kind::invalidRequest);
  // An absent value never reaches a field that must hold one.
  EXPECT_EQ(fetchFailure<NoteWithARequiredDue>(context), PersistenceError::Kind::invalidRequest);
  // After a failed read the next one works: nothing is left open.
  EXPECT_EQ(context.fetch<Note>().size(), 1U);
}

}  // namespace
