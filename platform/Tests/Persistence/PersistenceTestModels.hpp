/*
 * Defines two record types, a schema that holds both and a helper that makes notes. Column
 * position is the contract between their functions: persistentValues writes in the order the
 * entity schema lists the columns, fromPersistentValues reads by the same index, and Note's row
 * reader takes its fields in the same sequence. A column that is added, removed or moved must
 * change in all of these together.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/Persistence/ModelContext.hpp"

// Two small record kinds for the engine's tests. Notes read their fetched rows themselves, labels
// through their list of values, so the tests go through both ways of reading.
struct Note {
  std::string id;
  std::string title;
  std::int64_t rank = 0;
  bool done = false;
  std::optional<Platform::Date> due;
  Platform::TextList tags;
  Platform::TextBoolMap flags;
  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  static const Platform::EntitySchema& entitySchema() {
    using Platform::PropertyType;
    // Built on the first call and shared afterwards, so callers may keep the reference. Of the two
    // flags after each type, the first is true just for due, the one std::optional field, and the
    // second just for id.
    static const Platform::EntitySchema schema{"Note",
                                               {{"id", PropertyType::text, false, true},
                                                {"title", PropertyType::text, false, false},
                                                {"rank", PropertyType::integer, false, false},
                                                {"done", PropertyType::boolean, false, false},
                                                {"due", PropertyType::date, true, false},
                                                {"tags", PropertyType::textList, false, false},
                                                {"flags", PropertyType::textBoolMap, false, false}},
                                               {{"done", "rank"}}};
    return schema;
  }
  Platform::RecordValues persistentValues() const {
    using Platform::persistentValue;
    return {persistentValue(id),   persistentValue(title), persistentValue(rank), persistentValue(done),
            persistentValue(due),  persistentValue(tags),  persistentValue(flags)};
  }
  // Needs all seven values in schema order, so index 4 has to be due. The identifier is not among
  // them, and the note returned here keeps its detached one.
  static Note fromPersistentValues(const Platform::RecordValues& values) {
    using Platform::fromPersistentValue;
    Note note;
    note.id = fromPersistentValue<std::string>(values[0]);
    note.title = fromPersistentValue<std::string>(values[1]);
    note.rank = fromPersistentValue<std::int64_t>(values[2]);
    note.done = fromPersistentValue<bool>(values[3]);
    note.due = fromPersistentValue<std::optional<Platform::Date>>(values[4]);
    note.tags = fromPersistentValue<Platform::TextList>(values[5]);
    note.flags = fromPersistentValue<Platform::TextBoolMap>(values[6]);
    return note;
  }
  static Note fromStoredRow(Platform::RowReader& row) {
    Note note;
    // All seven fields go in one call and in schema order; RowReaderTests shows that a shorter or
    // reordered list makes the fetch fail.
    row(note.id, note.title, note.rank, note.done, note.due, note.tags, note.flags);
    return note;
  }
};

struct Label {
  std::string id;
  std::string name;
  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  static const Platform::EntitySchema& entitySchema() {
    static const Platform::EntitySchema schema{
        "Label", {{"id", Platform::PropertyType::text, false, true}, {"name", Platform::PropertyType::text, false, false}}, {}};
    return schema;
  }
  Platform::RecordValues persistentValues() const { return {id, name}; }
  // std::get throws if a value holds another kind than text. The empty braces take the place of
  // the member's makeDetached initializer.
  static Label fromPersistentValues(const Platform::RecordValues& values) {
    return Label{std::get<std::string>(values[0]), std::get<std::string>(values[1]), {}};
  }
};

inline Platform::Schema testSchema(Platform::SchemaVersion version = {1, 0, 0}) {
  return Platform::Schema{version, {Note::entitySchema(), Label::entitySchema()}};
}

// Fields not passed keep their defaults, so the note is not done, has no due date and has empty
// tags and flags.
inline Note note(std::string id, std::string title, std::int64_t rank = 0) {
  Note made;
  made.id = std::move(id);
  made.title = std::move(title);
  made.rank = rank;
  return made;
}
