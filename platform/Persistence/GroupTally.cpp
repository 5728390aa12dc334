#include "platform/Persistence/GroupTally.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {
namespace {

using Kind = PersistenceError::Kind;

struct TallyShape {
  std::string name;                             // unquoted; its stamps stand in one row of name + "_stamps"
  std::vector<const PropertySchema*> properties;
  std::string columns;                          // quoted, comma-separated
};

TallyShape shapeOf(const EntitySchema& entity, const std::vector<std::string_view>& groupBy) {
  if (groupBy.empty()) {
    throw PersistenceError(Kind::invalidRequest, fmt::format("A tally of {} needs a property.", entity.name));
  }
  TallyShape shape;
  shape.name = fmt::format("tally_{}", entity.name);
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
    shape.name += fmt::format("_{}", property.name);
    shape.columns += fmt::format("{}{}", shape.columns.empty() ? "" : ", ", quotedIdentifier(property.name));
    shape.properties.push_back(&property);
  }
  return shape;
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

bool tallyExists(ModelContainer::Impl& store, const TallyShape& shape) {
  StatementUse use(store.statement("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ?"));
  use->bind(1, shape.name);
  use->executeStep();
  return use->getColumn(0).getInt64() > 0;
}

// Makes the tally, its index, its stamps and its triggers.
void createTally(ModelContainer::Impl& store, const TableStatements& table, const TallyShape& shape) {
  registerFunctions(store);
  const auto tally = quotedIdentifier(shape.name);
  const auto stamps = quotedIdentifier(shape.name + "_stamps");
  const auto trigger = [&](std::string_view event) { return quotedIdentifier(shape.name + "_" + std::string(event)); };
  std::string changedTest;
  for (const auto* property : shape.properties) {
    const auto column = quotedIdentifier(property->name);
    changedTest += fmt::format("{}OLD.{} IS NOT NEW.{}", changedTest.empty() ? "" : " OR ", column, column);
  }
  // Each side of a write stamps the counts, and the groups when it makes or empties one.
  const auto added = fmt::format(
      "UPDATE {0} SET \"counts\" = tally_stamp(), \"appeared\" = CASE WHEN EXISTS (SELECT 1 FROM {1} WHERE {2}) "
      "THEN \"appeared\" ELSE tally_stamp() END; "
      "INSERT INTO {1} ({3}, \"n\") VALUES ({4}1) ON CONFLICT ({3}) DO UPDATE SET \"n\" = \"n\" + 1;",
      stamps, tally, matching(shape, "NEW"), shape.columns, rowOf(shape, "NEW"));
  const auto taken = fmt::format(
      "UPDATE {0} SET \"counts\" = tally_stamp(), \"emptied\" = CASE WHEN EXISTS (SELECT 1 FROM {1} WHERE {2} AND "
      "\"n\" > 1) THEN \"emptied\" ELSE tally_stamp() END; "
      "UPDATE {1} SET \"n\" = \"n\" - 1 WHERE {2}; DELETE FROM {1} WHERE {2} AND \"n\" <= 0;",
      stamps, tally, matching(shape, "OLD"));
  auto& database = *store.database;
  database.exec("SAVEPOINT \"tally\"");
  try {
    database.exec(fmt::format("CREATE TEMP TABLE {} ({}, \"n\" INTEGER NOT NULL, PRIMARY KEY ({})) WITHOUT ROWID", tally,
                              shape.columns, shape.columns));
    database.exec(fmt::format("CREATE INDEX temp.{} ON {} (\"n\")", quotedIdentifier(shape.name + "_n"), tally));
    database.exec(fmt::format("INSERT INTO temp.{0} SELECT {1}, count(*) FROM main.{2} GROUP BY {1}", tally,
                              shape.columns, table.table));
    database.exec(fmt::format("CREATE TEMP TABLE {} (\"appeared\" INTEGER NOT NULL, \"emptied\" INTEGER NOT NULL, "
                              "\"counts\" INTEGER NOT NULL)",
                              stamps));
    database.exec(fmt::format("INSERT INTO temp.{} VALUES (tally_stamp(), tally_stamp(), tally_stamp())", stamps));
    database.exec(fmt::format("CREATE TEMP TRIGGER {} AFTER INSERT ON main.{} BEGIN {} END", trigger("inserted"),
                              table.table, added));
    database.exec(fmt::format("CREATE TEMP TRIGGER {} AFTER DELETE ON main.{} BEGIN {} END", trigger("deleted"),
                              table.table, taken));
    database.exec(fmt::format("CREATE TEMP TRIGGER {} AFTER UPDATE OF {} ON main.{} WHEN {} BEGIN {} {} END",
                              trigger("changed"), shape.columns, table.table, changedTest, taken, added));
    database.exec("RELEASE \"tally\"");
  } catch (...) {
    database.exec("ROLLBACK TO \"tally\"");
    database.exec("RELEASE \"tally\"");
    throw;
  }
}

// Runs `read` on the tally, making the tally first when the connection does not have it: not yet,
// or no longer (a tally made inside a transaction that is later rolled back goes with it). Reading
// a tally that is missing fails, so its presence is asked only then.
template <class Read>
auto onTally(ModelContext& context, const EntitySchema& entity, const std::vector<std::string_view>& groupBy, Read read) {
  auto& store = *context.container().impl();
  const auto& table = store.table(entity);
  const auto shape = shapeOf(*table.entity, groupBy);
  try {
    try {
      return read(store, shape);
    } catch (const SQLite::Exception&) {
      if (tallyExists(store, shape)) throw;
    }
    createTally(store, table, shape);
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

// Appends the tally's rows that `where` selects (all when it is empty), after `bind` set its
// values; in the tally's order when `ordered`, else in whatever order the index gives.
template <class Bind>
void readGroups(ModelContainer::Impl& store, const TallyShape& shape, std::string_view where, bool ordered, Bind bind,
                std::vector<GroupCount>& groups) {
  RawStatementUse use(store.rawStatement(fmt::format("SELECT {0}, \"n\" FROM temp.{1}{2}{3}{4}{5}", shape.columns,
                                                     quotedIdentifier(shape.name), where.empty() ? "" : " WHERE ",
                                                     where, ordered ? " ORDER BY " : "", ordered ? shape.columns : "")));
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

}  // namespace

std::vector<GroupCount> GroupTally::counts(ModelContext& context, const EntitySchema& entity,
                                           const std::vector<std::string_view>& groupBy) {
  return onTally(context, entity, groupBy, [](ModelContainer::Impl& store, const TallyShape& shape) {
    std::vector<GroupCount> groups;
    readGroups(store, shape, "", true, [](RawStatementUse&) {}, groups);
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
  return onTally(context, entity, groupBy, [&](ModelContainer::Impl& store, const TallyShape& shape) {
    const auto& first = *shape.properties.front();
    for (const auto& value : values) checkValue(entity, first, value);
    const auto column = quotedIdentifier(first.name);
    // Each part is read through its own index (a few values one by one, which costs less than the
    // table SQLite builds for a list), then the parts are merged in the tally's order.
    std::vector<GroupCount> groups;
    constexpr std::size_t oneByOne = 8;
    if (values.size() <= oneByOne) {
      for (const auto& value : values) {
        readGroups(store, shape, fmt::format("{} = ?", column), true, [&](RawStatementUse& use) { use.bind(1, value); },
                   groups);
      }
    } else {
      std::string placeholders;
      for (std::size_t i = 0; i < values.size(); ++i) placeholders += i == 0 ? "?" : ", ?";
      readGroups(store, shape, fmt::format("{} IN ({})", column, placeholders), true,
                 [&](RawStatementUse& use) {
                   for (std::size_t i = 0; i < values.size(); ++i) use.bind(static_cast<int>(i) + 1, values[i]);
                 },
                 groups);
    }
    if (selection.countAbove) {
      readGroups(store, shape, "\"n\" > ?", false,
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
  return onTally(context, entity, groupBy, [](ModelContainer::Impl& store, const TallyShape& shape) {
    RawStatementUse use(store.rawStatement(fmt::format("SELECT \"appeared\", \"emptied\", \"counts\" FROM temp.{}",
                                                       quotedIdentifier(shape.name + "_stamps"))));
    if (!use.step()) {
      throw PersistenceError(Kind::invalidRequest, fmt::format("The tally {} keeps no stamps.", shape.name));
    }
    const auto stamp = [&](int column) { return static_cast<std::uint64_t>(sqlite3_column_int64(use.get(), column)); };
    return Stamps{stamp(0), stamp(1), stamp(2)};
  });
}

}  // namespace Platform
