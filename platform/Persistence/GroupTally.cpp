#include "platform/Persistence/GroupTally.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <string>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {
namespace {

using Kind = PersistenceError::Kind;

// A tally on the connection: the table of its groups, and what is made only once a read needs it:
// an index on the counts (for reads of the groups above a count) and the stamps (a one-row table
// the triggers keep current, once stamps are read). Triggers fire on every write of the kind, so
// each part they would also keep up costs nothing until it is asked for.
struct TallyShape {
  std::string name;                             // unquoted
  std::vector<const PropertySchema*> properties;
  std::string columns;                          // quoted, comma-separated
  std::string table() const { return quotedIdentifier(name); }
  std::string stamps() const { return quotedIdentifier(name + "_stamps"); }
  std::string countIndex() const { return quotedIdentifier(name + "_n"); }
  std::string trigger(std::string_view event) const { return quotedIdentifier(name + "_" + std::string(event)); }
  // The reads a write's check makes, made with the shape.
  std::string stampsRead;       // the stamps' row
  std::string firstEqualsRead;  // the groups whose first property holds one value
  std::string aboveRead;        // the groups that count more than a number, through the count index
};

// What a read needs besides the tally itself.
struct Needs {
  bool countIndex = false;
  bool stamps = false;
};

TallyShape shapeOf(const EntitySchema& entity, const std::vector<std::string_view>& groupBy) {
  if (groupBy.empty()) {
    throw PersistenceError(Kind::invalidRequest, fmt::format("A tally of {} needs a property.", entity.name));
  }
  TallyShape shape;
  shape.name = "tally_" + std::string(entity.name);
  for (const auto name : groupBy) {
    const auto index = entity.indexOf(name);
    if (!index) {
      throw PersistenceError(Kind::invalidRequest, fmt::format("{} has no property \"{}\".", entity.name, name));
    }
    const auto& property = entity.properties[*index];
    if (property.isOptional || property.type == PropertyType::textList || property.type == PropertyType::textBoolMap) {
      throw PersistenceError(Kind::invalidRequest,
                             fmt::format("The property {} of {} cannot be tallied.", property.name, entity.name));
    }
    // Names come from the schema, never from the caller's text.
    shape.name += "_" + std::string(property.name);
    if (!shape.columns.empty()) shape.columns += ", ";
    shape.columns += quotedIdentifier(property.name);
    shape.properties.push_back(&property);
  }
  const auto groups = "SELECT " + shape.columns + ", \"n\" FROM temp." + shape.table();
  shape.stampsRead = "SELECT \"appeared\", \"emptied\", \"counts\" FROM temp." + shape.stamps();
  shape.firstEqualsRead = groups + " WHERE \"n\" > 0 AND " + quotedIdentifier(shape.properties.front()->name) +
                          " = ? ORDER BY " + shape.columns;
  shape.aboveRead = groups + " INDEXED BY " + shape.countIndex() + " WHERE \"n\" > ?";
  return shape;
}

// The shape of the tally, made once for the container (its properties are the container's own).
const TallyShape& keptShape(ModelContainer::Impl& store, const EntitySchema& entity,
                            const std::vector<std::string_view>& groupBy) {
  std::string key(entity.name);
  for (const auto name : groupBy) {
    key += '\x1f';
    key += name;
  }
  auto& kept = store.tallyShapes[key];
  if (!kept) kept = std::make_shared<const TallyShape>(shapeOf(entity, groupBy));
  return *static_cast<const TallyShape*>(kept.get());
}

// `prefix."column" = OLD."column" AND ...`
std::string matching(const TallyShape& shape, std::string_view row) {
  std::string text;
  for (const auto* property : shape.properties) {
    const auto column = quotedIdentifier(property->name);
    text += fmt::format("{}{} = {}.{}", text.empty() ? "" : " AND ", column, row, column);
  }
  return text;
}

std::string rowOf(const TallyShape& shape, std::string_view row) {
  std::string text;
  for (const auto* property : shape.properties) {
    text += fmt::format("{}.{}, ", row, quotedIdentifier(property->name));
  }
  return text;
}

// The stamps' values: one counter for the whole process, so that no value ever stands for two
// different contents of a tally, whatever rollbacks bring back.
std::atomic<std::int64_t> lastStamp{0};

void nextStamp(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_int64(context, lastStamp.fetch_add(1, std::memory_order_relaxed) + 1);
}

void registerFunctions(ModelContainer::Impl& store) {
  if (store.tallyFunctionsRegistered) return;
  const int result = sqlite3_create_function_v2(store.database->getHandle(), "tally_stamp", 0, SQLITE_UTF8, nullptr,
                                                nextStamp, nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) throw SQLite::Exception(store.database->getHandle(), result);
  store.tallyFunctionsRegistered = true;
}

bool existsOnConnection(ModelContainer::Impl& store, const std::string& name) {
  StatementUse use(store.statement("SELECT count(*) FROM sqlite_temp_master WHERE name = ?"));
  use->bind(1, name);
  use->executeStep();
  return use->getColumn(0).getInt64() > 0;
}

// The tally's three triggers, made anew: each side of a write counts the record out of its old
// group and into its new one; with stamps it also stamps the counts, and the groups when it makes
// or empties one. A group counted down to nothing keeps its row at zero, so taking a record out
// is one statement; every read passes over such rows, and counting into one makes the group
// appear again. A change moves a record between two different groups, so one stamping before
// either count serves both sides.
void makeTriggers(SQLite::Database& database, const TableStatements& table, const TallyShape& shape, bool stamped) {
  const auto tally = shape.table();
  std::string changedTest;
  for (const auto* property : shape.properties) {
    const auto column = quotedIdentifier(property->name);
    changedTest += fmt::format("{}OLD.{} IS NOT NEW.{}", changedTest.empty() ? "" : " OR ", column, column);
  }
  const auto appeared = fmt::format("\"appeared\" = CASE WHEN EXISTS (SELECT 1 FROM {} WHERE {} AND \"n\" > 0) "
                                    "THEN \"appeared\" ELSE tally_stamp() END",
                                    tally, matching(shape, "NEW"));
  const auto emptied = fmt::format("\"emptied\" = CASE WHEN EXISTS (SELECT 1 FROM {} WHERE {} AND \"n\" > 1) "
                                   "THEN \"emptied\" ELSE tally_stamp() END",
                                   tally, matching(shape, "OLD"));
  const auto stamping = [&](std::initializer_list<const std::string*> groups) {
    if (!stamped) return std::string();
    std::string text = fmt::format("UPDATE {} SET \"counts\" = tally_stamp()", shape.stamps());
    for (const auto* group : groups) text += ", " + *group;
    return text + "; ";
  };
  const auto added = fmt::format("INSERT INTO {} ({}, \"n\") VALUES ({}1) ON CONFLICT ({}) DO UPDATE SET \"n\" = \"n\" + 1;",
                                 tally, shape.columns, rowOf(shape, "NEW"), shape.columns);
  const auto taken = fmt::format("UPDATE {} SET \"n\" = \"n\" - 1 WHERE {};", tally, matching(shape, "OLD"));
  for (const char* event : {"inserted", "deleted", "changed"}) {
    database.exec(fmt::format("DROP TRIGGER IF EXISTS temp.{}", shape.trigger(event)));
  }
  database.exec(fmt::format("CREATE TEMP TRIGGER {} AFTER INSERT ON main.{} BEGIN {}{} END", shape.trigger("inserted"),
                            table.table, stamping({&appeared}), added));
  database.exec(fmt::format("CREATE TEMP TRIGGER {} AFTER DELETE ON main.{} BEGIN {}{} END", shape.trigger("deleted"),
                            table.table, stamping({&emptied}), taken));
  database.exec(fmt::format("CREATE TEMP TRIGGER {} AFTER UPDATE OF {} ON main.{} WHEN {} BEGIN {}{} {} END",
                            shape.trigger("changed"), shape.columns, table.table, changedTest,
                            stamping({&emptied, &appeared}), taken, added));
}

// Makes what the connection lacks of the tally and of what `needs` asks; false when nothing was
// missing. A part made inside a transaction that is later rolled back goes with it, so this is
// asked again whenever a read fails.
bool makeMissing(ModelContainer::Impl& store, const TableStatements& table, const TallyShape& shape, Needs needs) {
  const bool tally = !existsOnConnection(store, shape.name);
  const bool index = needs.countIndex && (tally || !existsOnConnection(store, shape.name + "_n"));
  const bool stamps = needs.stamps && (tally || !existsOnConnection(store, shape.name + "_stamps"));
  if (!tally && !index && !stamps) return false;
  registerFunctions(store);
  auto& database = *store.database;
  database.exec("SAVEPOINT \"tally\"");
  try {
    if (tally) {
      database.exec(fmt::format("CREATE TEMP TABLE {} ({}, \"n\" INTEGER NOT NULL, PRIMARY KEY ({})) WITHOUT ROWID",
                                shape.table(), shape.columns, shape.columns));
      database.exec(fmt::format("INSERT INTO temp.{0} SELECT {1}, count(*) FROM main.{2} GROUP BY {1}", shape.table(),
                                shape.columns, table.table));
    }
    if (index) database.exec(fmt::format("CREATE INDEX temp.{} ON {} (\"n\")", shape.countIndex(), shape.table()));
    if (stamps) {
      database.exec(fmt::format("CREATE TEMP TABLE {} (\"appeared\" INTEGER NOT NULL, \"emptied\" INTEGER NOT NULL, "
                                "\"counts\" INTEGER NOT NULL)",
                                shape.stamps()));
      database.exec(fmt::format("INSERT INTO temp.{} VALUES (tally_stamp(), tally_stamp(), tally_stamp())", shape.stamps()));
    }
    if (tally || stamps) {
      makeTriggers(database, table, shape, needs.stamps || (!tally && existsOnConnection(store, shape.name + "_stamps")));
    }
    database.exec("RELEASE \"tally\"");
  } catch (...) {
    database.exec("ROLLBACK TO \"tally\"");
    database.exec("RELEASE \"tally\"");
    throw;
  }
  return true;
}

// Runs `read` on the tally, making first what it needs when the connection does not have it: not
// yet, or no longer. A read of a missing part fails, so presence is asked only then.
template <class Read>
auto onTally(ModelContext& context, const EntitySchema& entity, const std::vector<std::string_view>& groupBy,
             Needs needs, Read read) {
  auto& store = *context.container().impl();
  const auto& table = store.table(entity);
  const auto& shape = keptShape(store, *table.entity, groupBy);
  try {
    try {
      return read(store, shape);
    } catch (const SQLite::Exception&) {
      if (!makeMissing(store, table, shape, needs)) throw;
    }
    return read(store, shape);
  } catch (const SQLite::Exception& error) {
    throw storageError(error, fmt::format("Records of {} could not be counted", entity.name));
  }
}

PropertyValue columnValue(sqlite3_stmt* statement, int column, const PropertySchema& property) {
  switch (property.type) {
    case PropertyType::integer: return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case PropertyType::boolean: return sqlite3_column_int64(statement, column) != 0;
    case PropertyType::date: return Date(sqlite3_column_double(statement, column));
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return text == nullptr ? std::string()
                             : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
  }
}

// Appends the rows of the tally read by `sql` (its columns, then the count) after `bind` set its
// values.
template <class Bind>
void readGroups(ModelContainer::Impl& store, const TallyShape& shape, const std::string& sql, Bind bind,
                std::vector<GroupCount>& groups) {
  RawStatementUse use(store.rawStatement(sql));
  bind(use);
  const int countColumn = static_cast<int>(shape.properties.size());
  while (use.step()) {
    GroupCount group;
    group.values.reserve(shape.properties.size());
    for (int i = 0; i < countColumn; ++i) group.values.push_back(columnValue(use.get(), i, *shape.properties[i]));
    group.count = static_cast<std::size_t>(sqlite3_column_int64(use.get(), countColumn));
    groups.push_back(std::move(group));
  }
}

// The groups that hold records (a group counted down to nothing keeps a row at zero).
std::string selectFrom(const TallyShape& shape) {
  return "SELECT " + shape.columns + ", \"n\" FROM temp." + shape.table() + " WHERE \"n\" > 0";
}

}  // namespace

std::vector<GroupCount> GroupTally::counts(ModelContext& context, const EntitySchema& entity,
                                           const std::vector<std::string_view>& groupBy) {
  return onTally(context, entity, groupBy, {}, [](ModelContainer::Impl& store, const TallyShape& shape) {
    std::vector<GroupCount> groups;
    readGroups(store, shape, selectFrom(shape) + " ORDER BY " + shape.columns, [](RawStatementUse&) {}, groups);
    return groups;
  });
}

std::vector<GroupCount> GroupTally::counts(ModelContext& context, const EntitySchema& entity,
                                           const std::vector<std::string_view>& groupBy, const Selection& selection) {
  if (selection.firstIn.empty() && !selection.countAbove) {
    shapeOf(entity, groupBy);  // a request it cannot keep is refused all the same
    return {};
  }
  auto values = selection.firstIn;
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  const Needs needs{selection.countAbove.has_value(), false};
  return onTally(context, entity, groupBy, needs, [&](ModelContainer::Impl& store, const TallyShape& shape) {
    const auto& first = *shape.properties.front();
    for (const auto& value : values) checkValue(entity, first, value);
    // Each part is read through its own index (a few values one by one, which costs less than the
    // table SQLite builds for a list), then the parts are merged in the tally's order.
    std::vector<GroupCount> groups;
    constexpr std::size_t oneByOne = 8;
    if (values.size() <= oneByOne) {
      for (const auto& value : values) {
        readGroups(store, shape, shape.firstEqualsRead, [&](RawStatementUse& use) { use.bind(1, value); }, groups);
      }
    } else {
      const auto column = quotedIdentifier(first.name);
      std::string placeholders;
      for (std::size_t i = 0; i < values.size(); ++i) placeholders += i == 0 ? "?" : ", ?";
      readGroups(store, shape, selectFrom(shape) + " AND " + column + " IN (" + placeholders + ")",
                 [&](RawStatementUse& use) {
                   for (std::size_t i = 0; i < values.size(); ++i) use.bind(static_cast<int>(i) + 1, values[i]);
                 },
                 groups);
    }
    if (selection.countAbove) {
      // Named, so that a read before the index exists fails and makes it.
      readGroups(store, shape, shape.aboveRead,
                 [&](RawStatementUse& use) { use.bind(1, static_cast<std::int64_t>(*selection.countAbove)); }, groups);
    }
    const auto byValues = [](const GroupCount& a, const GroupCount& b) { return a.values < b.values; };
    const auto sameValues = [](const GroupCount& a, const GroupCount& b) { return a.values == b.values; };
    std::sort(groups.begin(), groups.end(), byValues);
    groups.erase(std::unique(groups.begin(), groups.end(), sameValues), groups.end());
    return groups;
  });
}

GroupTally::Stamps GroupTally::stamps(ModelContext& context, const EntitySchema& entity,
                                      const std::vector<std::string_view>& groupBy) {
  return onTally(context, entity, groupBy, {false, true}, [](ModelContainer::Impl& store, const TallyShape& shape) {
    RawStatementUse use(store.rawStatement(shape.stampsRead));
    if (!use.step()) {
      throw PersistenceError(Kind::invalidRequest, fmt::format("The tally {} keeps no stamps.", shape.name));
    }
    const auto stamp = [&](int column) { return static_cast<std::uint64_t>(sqlite3_column_int64(use.get(), column)); };
    return Stamps{stamp(0), stamp(1), stamp(2)};
  });
}

}  // namespace Platform
