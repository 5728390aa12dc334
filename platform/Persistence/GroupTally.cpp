#include "platform/Persistence/GroupTally.hpp"

#include <sqlite3.h>

#include <atomic>
#include <string>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {
namespace {

using Kind = PersistenceError::Kind;

// Every tally's stamps, one row per tally, beside the tallies on the connection.
constexpr std::string_view stampsTable = "\"tally_stamps\"";

struct TallyShape {
  std::string name;                             // unquoted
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

// Makes the tally, its indexes, its stamps and its triggers unless the connection has them. A
// tally made inside a transaction that is later rolled back goes with it, so its presence is
// asked every time.
void ensureTally(ModelContainer::Impl& store, const TableStatements& table, const TallyShape& shape) {
  {
    StatementUse use(store.statement("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ?"));
    use->bind(1, shape.name);
    use->executeStep();
    if (use->getColumn(0).getInt64() > 0) return;
  }
  registerFunctions(store);
  const auto tally = quotedIdentifier(shape.name);
  const auto trigger = [&](std::string_view event) { return quotedIdentifier(shape.name + "_" + std::string(event)); };
  // The tally's name is a plain identifier, so it can stand in quotes as a text too.
  const auto stamp = [&](std::string_view which, std::string_view when) {
    return fmt::format("UPDATE {} SET \"{}\" = tally_stamp() WHERE \"name\" = '{}'{};", stampsTable, which,
                       shape.name, when);
  };
  std::string changedTest;
  for (const auto* property : shape.properties) {
    const auto column = quotedIdentifier(property->name);
    changedTest += fmt::format("{}OLD.{} IS NOT NEW.{}", changedTest.empty() ? "" : " OR ", column, column);
  }
  const auto added = fmt::format(
      "{0} INSERT INTO {1} ({2}, \"n\") VALUES ({3}1) ON CONFLICT ({2}) DO UPDATE SET \"n\" = \"n\" + 1; {4}",
      stamp("groups", fmt::format(" AND NOT EXISTS (SELECT 1 FROM {} WHERE {})", tally, matching(shape, "NEW"))),
      tally, shape.columns, rowOf(shape, "NEW"), stamp("counts", ""));
  const auto taken = fmt::format(
      "UPDATE {0} SET \"n\" = \"n\" - 1 WHERE {1}; {2} DELETE FROM {0} WHERE {1} AND \"n\" <= 0; {3}", tally,
      matching(shape, "OLD"),
      stamp("groups", fmt::format(" AND EXISTS (SELECT 1 FROM {} WHERE {} AND \"n\" <= 0)", tally, matching(shape, "OLD"))),
      stamp("counts", ""));
  auto& database = *store.database;
  database.exec("SAVEPOINT \"tally\"");
  try {
    database.exec(fmt::format("CREATE TEMP TABLE {} ({}, \"n\" INTEGER NOT NULL, PRIMARY KEY ({})) WITHOUT ROWID", tally,
                              shape.columns, shape.columns));
    database.exec(fmt::format("CREATE INDEX temp.{} ON {} (\"n\")", quotedIdentifier(shape.name + "_n"), tally));
    database.exec(fmt::format("INSERT INTO temp.{0} SELECT {1}, count(*) FROM main.{2} GROUP BY {1}", tally,
                              shape.columns, table.table));
    database.exec(fmt::format("CREATE TEMP TABLE IF NOT EXISTS {} (\"name\" TEXT PRIMARY KEY, \"groups\" INTEGER NOT NULL, "
                              "\"counts\" INTEGER NOT NULL) WITHOUT ROWID",
                              stampsTable));
    database.exec(fmt::format("INSERT OR REPLACE INTO temp.{} VALUES ('{}', tally_stamp(), tally_stamp())", stampsTable,
                              shape.name));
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

// Reads the tally's rows that the condition `whereFor` gives for its shape selects (all without
// one), with `bind` setting the condition's values first.
template <class Where, class Bind>
std::vector<GroupCount> readGroups(ModelContext& context, const EntitySchema& entity,
                                   const std::vector<std::string_view>& groupBy, Where whereFor, Bind bind) {
  auto& store = *context.container().impl();
  const auto& table = store.table(entity);
  const auto shape = shapeOf(*table.entity, groupBy);
  try {
    ensureTally(store, table, shape);
    const std::string where = whereFor(shape);
    StatementUse use(store.statement(fmt::format("SELECT {0}, \"n\" FROM temp.{1}{2}{3} ORDER BY {0}", shape.columns,
                                                 quotedIdentifier(shape.name), where.empty() ? "" : " WHERE ", where)));
    bind(*use, *shape.properties.front());
    std::vector<GroupCount> groups;
    while (use->executeStep()) {
      GroupCount group;
      group.values.reserve(shape.properties.size());
      for (std::size_t i = 0; i < shape.properties.size(); ++i) {
        group.values.push_back(readValue(use->getColumn(static_cast<int>(i)), *shape.properties[i]));
      }
      group.count = static_cast<std::size_t>(use->getColumn(static_cast<int>(shape.properties.size())).getInt64());
      groups.push_back(std::move(group));
    }
    return groups;
  } catch (const SQLite::Exception& error) {
    throw storageError(error, fmt::format("Records of {} could not be counted", entity.name));
  }
}

}  // namespace

std::vector<GroupCount> GroupTally::counts(ModelContext& context, const EntitySchema& entity,
                                           const std::vector<std::string_view>& groupBy) {
  return readGroups(
      context, entity, groupBy, [](const TallyShape&) { return std::string(); },
      [](SQLite::Statement&, const PropertySchema&) {});
}

std::vector<GroupCount> GroupTally::counts(ModelContext& context, const EntitySchema& entity,
                                           const std::vector<std::string_view>& groupBy, const Selection& selection) {
  if (selection.firstIn.empty() && !selection.countAbove) {
    shapeOf(entity, groupBy);  // a request it cannot keep is refused all the same
    return {};
  }
  const auto whereFor = [&](const TallyShape& shape) {
    std::string where;
    if (!selection.firstIn.empty()) {
      std::string placeholders;
      for (std::size_t i = 0; i < selection.firstIn.size(); ++i) placeholders += i == 0 ? "?" : ", ?";
      where = fmt::format("{} IN ({})", quotedIdentifier(shape.properties.front()->name), placeholders);
    }
    if (selection.countAbove) where += fmt::format("{}\"n\" > ?", where.empty() ? "" : " OR ");
    return where;
  };
  return readGroups(context, entity, groupBy, whereFor, [&](SQLite::Statement& statement, const PropertySchema& first) {
    int index = 1;
    for (const auto& value : selection.firstIn) {
      checkValue(entity, first, value);
      bindValue(statement, index++, first, value);
    }
    if (selection.countAbove) statement.bind(index, static_cast<std::int64_t>(*selection.countAbove));
  });
}

GroupTally::Stamps GroupTally::stamps(ModelContext& context, const EntitySchema& entity,
                                      const std::vector<std::string_view>& groupBy) {
  auto& store = *context.container().impl();
  const auto& table = store.table(entity);
  const auto shape = shapeOf(*table.entity, groupBy);
  try {
    ensureTally(store, table, shape);
    StatementUse use(store.statement(fmt::format("SELECT \"groups\", \"counts\" FROM temp.{} WHERE \"name\" = ?", stampsTable)));
    use->bind(1, shape.name);
    if (!use->executeStep()) {
      throw PersistenceError(Kind::invalidRequest, fmt::format("The tally {} keeps no stamps.", shape.name));
    }
    return Stamps{static_cast<std::uint64_t>(use->getColumn(0).getInt64()),
                  static_cast<std::uint64_t>(use->getColumn(1).getInt64())};
  } catch (const SQLite::Exception& error) {
    throw storageError(error, fmt::format("Records of {} could not be counted", entity.name));
  }
}

}  // namespace Platform
