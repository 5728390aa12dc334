#include "platform/Persistence/GroupTally.hpp"

#include <string>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {
namespace {

using Kind = PersistenceError::Kind;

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

// Makes the tally and its triggers unless the connection has them. A tally made inside a
// transaction that is later rolled back goes with it, so its presence is asked every time.
void ensureTally(ModelContainer::Impl& store, const TableStatements& table, const TallyShape& shape) {
  {
    StatementUse use(store.statement("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ?"));
    use->bind(1, shape.name);
    use->executeStep();
    if (use->getColumn(0).getInt64() > 0) return;
  }
  const auto tally = quotedIdentifier(shape.name);
  const auto trigger = [&](std::string_view event) { return quotedIdentifier(shape.name + "_" + std::string(event)); };
  std::string changedTest;
  for (const auto* property : shape.properties) {
    const auto column = quotedIdentifier(property->name);
    changedTest += fmt::format("{}OLD.{} IS NOT NEW.{}", changedTest.empty() ? "" : " OR ", column, column);
  }
  const auto added = fmt::format("INSERT INTO {0} ({1}, \"n\") VALUES ({2}1) ON CONFLICT ({1}) DO UPDATE SET \"n\" = \"n\" + 1;",
                                 tally, shape.columns, rowOf(shape, "NEW"));
  const auto taken = fmt::format("UPDATE {0} SET \"n\" = \"n\" - 1 WHERE {1}; DELETE FROM {0} WHERE {1} AND \"n\" <= 0;",
                                 tally, matching(shape, "OLD"));
  auto& database = *store.database;
  database.exec("SAVEPOINT \"tally\"");
  try {
    database.exec(fmt::format("CREATE TEMP TABLE {} ({}, \"n\" INTEGER NOT NULL, PRIMARY KEY ({})) WITHOUT ROWID", tally,
                              shape.columns, shape.columns));
    database.exec(fmt::format("INSERT INTO temp.{0} SELECT {1}, count(*) FROM main.{2} GROUP BY {1}", tally,
                              shape.columns, table.table));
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

}  // namespace

std::vector<GroupCount> GroupTally::counts(ModelContext& context, const EntitySchema& entity,
                                           const std::vector<std::string_view>& groupBy) {
  auto& store = *context.container().impl();
  const auto& table = store.table(entity);
  const auto shape = shapeOf(*table.entity, groupBy);
  try {
    ensureTally(store, table, shape);
    StatementUse use(store.statement(fmt::format("SELECT {0}, \"n\" FROM temp.{1} ORDER BY {0}", shape.columns,
                                                 quotedIdentifier(shape.name))));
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

}  // namespace Platform
