#include "platform/Persistence/ModelContainer.hpp"

#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <fmt/std.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {
namespace {

// Marks the file as this program's store (SQLite's application id field).
constexpr int applicationID = 0x564F524E;
constexpr std::string_view metadataTable = storeMetadataTable;

std::string_view columnType(PropertyType type) {
  switch (type) {
    case PropertyType::text:
    case PropertyType::textList:
    case PropertyType::textBoolMap: return "TEXT";
    case PropertyType::integer:
    case PropertyType::boolean: return "INTEGER";
    case PropertyType::date: return "REAL";
  }
  return "TEXT";
}

std::string createTableSql(const EntitySchema& entity) {
  std::string sql = fmt::format("CREATE TABLE {} (\"pk\" INTEGER PRIMARY KEY AUTOINCREMENT", quotedIdentifier(entity.name));
  for (const auto& property : entity.properties) {
    sql += fmt::format(", {} {}{}{}", quotedIdentifier(property.name), columnType(property.type),
                       property.isOptional ? "" : " NOT NULL", property.isUnique ? " UNIQUE" : "");
  }
  sql += ") STRICT";
  return sql;
}

TableStatements makeStatements(const EntitySchema& entity) {
  TableStatements t;
  t.entity = &entity;
  t.table = quotedIdentifier(entity.name);
  std::string columns;
  std::string placeholders;
  std::string assignments;
  std::string takeOver;
  for (std::size_t i = 0; i < entity.properties.size(); ++i) {
    const auto column = quotedIdentifier(entity.properties[i].name);
    const std::string_view comma = i == 0 ? "" : ", ";
    columns += fmt::format("{}{}", comma, column);
    placeholders += fmt::format("{}?", comma);
    assignments += fmt::format("{}{} = ?", comma, column);
    takeOver += fmt::format("{}{} = excluded.{}", comma, column, column);
  }
  const auto id = quotedIdentifier("id");
  t.selectColumns = fmt::format("\"pk\", {}", columns);
  t.insert = fmt::format("INSERT INTO {} ({}) VALUES ({})", t.table, columns, placeholders);
  t.insertWithKey = fmt::format("INSERT INTO {} (\"pk\", {}) VALUES (?, {})", t.table, columns, placeholders);
  t.insertIfAbsent =
      fmt::format("INSERT INTO {} ({}) VALUES ({}) ON CONFLICT({}) DO NOTHING", t.table, columns, placeholders, id);
  t.upsert = fmt::format("INSERT INTO {} ({}) VALUES ({}) ON CONFLICT({}) DO UPDATE SET {} RETURNING \"pk\"",
                         t.table, columns, placeholders, id, takeOver);
  t.update = fmt::format("UPDATE {} SET {} WHERE \"pk\" = ?", t.table, assignments);
  t.selectByKey = fmt::format("SELECT {} FROM {} WHERE \"pk\" = ?", t.selectColumns, t.table);
  t.keyForID = fmt::format("SELECT \"pk\" FROM {} WHERE {} = ?", t.table, id);
  t.deleteByKey = fmt::format("DELETE FROM {} WHERE \"pk\" = ?", t.table);
  t.selectByID = fmt::format("SELECT {} FROM {} WHERE ({} = ?) ORDER BY \"pk\" ASC", t.selectColumns, t.table, id);
  t.countByID = fmt::format("SELECT count(*) FROM {} WHERE ({} = ?)", t.table, id);
  return t;
}

std::string describeStore(const ModelConfiguration& configuration) {
  return configuration.isStoredInMemoryOnly ? std::string("The store in memory")
                                            : fmt::format("The store at {}", configuration.url);
}

std::optional<SchemaVersion> parseVersion(const std::string& text) {
  SchemaVersion version;
  if (std::sscanf(text.c_str(), "%d.%d.%d", &version.major, &version.minor, &version.patch) != 3) return std::nullopt;
  return version;
}

void createSchema(SQLite::Database& database, const Schema& schema) {
  SQLite::Transaction transaction(database);
  database.exec(fmt::format("CREATE TABLE {} (\"key\" TEXT PRIMARY KEY, \"value\" TEXT NOT NULL) STRICT",
                            quotedIdentifier(metadataTable)));
  SQLite::Statement version(database, fmt::format("INSERT INTO {} VALUES ('schemaVersion', ?)",
                                                  quotedIdentifier(metadataTable)));
  version.bind(1, schema.version.text());
  version.exec();
  for (const auto& entity : schema.entities) database.exec(createTableSql(entity));
  database.exec(fmt::format("PRAGMA application_id = {}", applicationID));
  transaction.commit();
}

void checkSchema(SQLite::Database& database, const Schema& schema, const std::string& store) {
  const auto mismatch = [&](const std::string& detail) {
    return PersistenceError(PersistenceError::Kind::schemaMismatch,
                            fmt::format("{} does not have the expected tables: {}.", store, detail));
  };
  if (!database.tableExists(std::string(metadataTable))) throw mismatch("it has no store metadata");
  SQLite::Statement versionQuery(database, fmt::format("SELECT \"value\" FROM {} WHERE \"key\" = 'schemaVersion'",
                                                       quotedIdentifier(metadataTable)));
  if (!versionQuery.executeStep()) throw mismatch("it records no schema version");
  const auto text = versionQuery.getColumn(0).getString();
  const auto version = parseVersion(text);
  if (!version) throw mismatch(fmt::format("its schema version \"{}\" cannot be read", text));
  if (*version != schema.version) {
    throw PersistenceError(PersistenceError::Kind::incompatibleVersion,
                           fmt::format("{} was written with schema version {}; this program reads version {} "
                                       "and has no migration from it.",
                                       store, version->text(), schema.version.text()));
  }
  for (const auto& entity : schema.entities) {
    SQLite::Statement columns(database, "SELECT \"name\", \"type\", \"notnull\" FROM pragma_table_info(?)");
    columns.bind(1, std::string(entity.name));
    std::vector<std::tuple<std::string, std::string, bool>> found;
    while (columns.executeStep()) {
      found.emplace_back(columns.getColumn(0).getString(), columns.getColumn(1).getString(),
                         columns.getColumn(2).getInt() != 0);
    }
    if (found.empty()) throw mismatch(fmt::format("the table {} is missing", entity.name));
    if (found.size() != entity.properties.size() + 1 || std::get<0>(found[0]) != "pk") {
      throw mismatch(fmt::format("the table {} has other columns", entity.name));
    }
    for (std::size_t i = 0; i < entity.properties.size(); ++i) {
      const auto& [name, type, notNull] = found[i + 1];
      const auto& property = entity.properties[i];
      if (name != property.name || type != columnType(property.type) || notNull == property.isOptional) {
        throw mismatch(fmt::format("the column {} of {} differs", property.name, entity.name));
      }
    }
  }
}

void createIndexes(SQLite::Database& database, const Schema& schema) {
  for (const auto& entity : schema.entities) {
    for (const auto& index : entity.indexes) {
      std::string name = std::string(entity.name);
      std::string columns;
      for (const auto& property : index) {
        name += fmt::format("_{}", property);
        columns += fmt::format("{}{}", columns.empty() ? "" : ", ", quotedIdentifier(property));
      }
      database.exec(fmt::format("CREATE INDEX IF NOT EXISTS {} ON {} ({})", quotedIdentifier(name),
                                quotedIdentifier(entity.name), columns));
    }
  }
}

// SQLite deletes the write-ahead log of a database file that is empty or whose header it cannot
// read, and that log may hold the latest saves. Such a file is refused before SQLite sees it, so
// whoever handles the failure finds the log still there.
void refuseWhatTheEngineWouldDiscard(const std::filesystem::path& file, const std::string& store) {
  std::error_code error;
  const auto wal = std::filesystem::path(file.string() + "-wal");
  // A log whose store file is gone: opening would make a new file and delete the log with the
  // newest saves. Nothing is touched; someone has to put the store back.
  if (!std::filesystem::exists(file, error) && !error && std::filesystem::exists(wal, error)) {
    throw PersistenceError(PersistenceError::Kind::cannotOpen,
                           fmt::format("{} is missing but its write-ahead log {} is there.", store, wal));
  }
  if (!std::filesystem::is_regular_file(file, error)) return;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return;
  const bool hasLog = std::filesystem::exists(wal, error) && std::filesystem::file_size(wal, error) > 0;
  if (size == 0) {
    if (!hasLog) return;
    throw PersistenceError(PersistenceError::Kind::notAStore,
                           fmt::format("{} is empty but has a write-ahead log.", store));
  }
  char header[16] = {};
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return;  // SQLite reports why it cannot be opened
  const auto read = std::fread(header, 1, sizeof header, in);
  std::fclose(in);
  if (read != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
    throw PersistenceError(PersistenceError::Kind::notAStore, fmt::format("{} is not a database file.", store));
  }
}

// By default the engine counts the memory it holds, under a process-wide lock at every allocation;
// the store reads no such figure. This can only be set before the engine's first use in the
// process (later it is refused, and nothing changes).
void configureEngine() {
  static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)configured;
}

// One context at a time works on a container, on one strand, so the connection is never used by two
// threads at once (its statement cache relies on that too). The engine's own lock around every call
// (several hundred for one task change) would only repeat that guarantee.
constexpr int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

std::unique_ptr<SQLite::Database> openDatabase(const ModelConfiguration& configuration, const std::string& store) {
  configureEngine();
  if (configuration.isStoredInMemoryOnly) {
    return std::make_unique<SQLite::Database>(":memory:", openFlags);
  }
  if (configuration.url.empty()) {
    throw PersistenceError(PersistenceError::Kind::cannotOpen, "The store on disk has no file name.");
  }
  std::error_code error;
  const auto folder = configuration.url.parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) {
    throw PersistenceError(PersistenceError::Kind::cannotOpen,
                           fmt::format("{} cannot be opened: its folder cannot be made ({}).", store, error.message()));
  }
  refuseWhatTheEngineWouldDiscard(configuration.url, store);
  auto database = std::make_unique<SQLite::Database>(configuration.url, openFlags);
  // SQLite falls back to reading only when the file is write-protected; a store that cannot save
  // is not opened at all.
  if (sqlite3_db_readonly(database->getHandle(), "main") == 1) {
    throw PersistenceError(PersistenceError::Kind::cannotOpen, fmt::format("{} can only be read, not written.", store));
  }
  // A lock held by another process is waited for a little before the open fails.
  database->setBusyTimeout(2000);
  return database;
}

}  // namespace

SQLite::Statement& ModelContainer::Impl::statement(const std::string& sql) {
  // Queries of one shape share a statement; past a few hundred shapes (long value lists, say) a
  // query gets a statement of its own that lives until the next such query.
  constexpr std::size_t cacheLimit = 256;
  const auto found = statementCache.find(sql);
  if (found != statementCache.end()) {
    found->second->reset();
    found->second->clearBindings();
    return *found->second;
  }
  auto made = std::make_unique<SQLite::Statement>(*database, sql);
  if (statementCache.size() >= cacheLimit) {
    overflowStatement = std::move(made);
    return *overflowStatement;
  }
  return *statementCache.emplace(sql, std::move(made)).first->second;
}

SQLite::Statement& ModelContainer::Impl::statement(const std::string& sql, std::unique_ptr<SQLite::Statement>& slot) {
  if (slot) {
    slot->reset();
    slot->clearBindings();
    return *slot;
  }
  slot = std::make_unique<SQLite::Statement>(*database, sql);
  return *slot;
}

void ModelContainer::Impl::execute(const std::string& sql) {
  auto& cached = executeCache[sql];
  if (!cached) cached = std::make_unique<SQLite::Statement>(*database, sql);
  StatementUse use(*cached);
  use->exec();
}

void RawStatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

namespace {

// A statement ready again: reset, without bindings.
sqlite3_stmt* reused(const RawStatement& statement) {
  sqlite3_reset(statement.get());
  sqlite3_clear_bindings(statement.get());
  return statement.get();
}

RawStatement prepared(SQLite::Database& database, const std::string& sql) {
  sqlite3* const handle = database.getHandle();
  sqlite3_stmt* statement = nullptr;
  const int result = sqlite3_prepare_v3(handle, sql.c_str(), static_cast<int>(sql.size() + 1),
                                        SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  RawStatement made(statement);
  if (result != SQLITE_OK) throw SQLite::Exception(handle, result);
  return made;
}

}  // namespace

sqlite3_stmt* ModelContainer::Impl::rawStatement(const std::string& sql) {
  constexpr std::size_t cacheLimit = 256;
  const auto found = rawStatementCache.find(sql);
  if (found != rawStatementCache.end()) return reused(found->second);
  auto made = prepared(*database, sql);
  if (rawStatementCache.size() >= cacheLimit) {
    rawOverflowStatement = std::move(made);
    return rawOverflowStatement.get();
  }
  return rawStatementCache.emplace(sql, std::move(made)).first->second.get();
}

sqlite3_stmt* ModelContainer::Impl::rawStatement(const std::string& sql, RawStatement& slot) {
  if (slot) return reused(slot);
  slot = prepared(*database, sql);
  return slot.get();
}

const TableStatements& ModelContainer::Impl::table(const EntitySchema& entity) const {
  const auto found = tables.find(entity.name);
  if (found != tables.end()) {
    const auto& own = *found->second.entity;
    if (&own == &entity) return found->second;
    // The container's copy names its properties with the model's own literals, so the names are
    // the same text at the same place, known equal without reading them.
    const auto sameName = [](std::string_view a, std::string_view b) {
      return (a.data() == b.data() && a.size() == b.size()) || a == b;
    };
    bool same = own.properties.size() == entity.properties.size();
    for (std::size_t i = 0; same && i < own.properties.size(); ++i) {
      same = own.properties[i].type == entity.properties[i].type &&
             own.properties[i].isOptional == entity.properties[i].isOptional &&
             sameName(own.properties[i].name, entity.properties[i].name);
    }
    if (same) return found->second;
  }
  throw PersistenceError(PersistenceError::Kind::unknownEntity,
                         fmt::format("The store's schema has no record kind {} with these properties.", entity.name));
}

ModelContainer::ModelContainer(Schema schema, ModelConfiguration configuration) : impl_(std::make_shared<Impl>()) {
  static std::atomic<std::uint64_t> nextStore{1};
  schema.validate();
  impl_->schema = std::move(schema);
  impl_->configuration = std::move(configuration);
  impl_->storeIdentifier = nextStore.fetch_add(1, std::memory_order_relaxed);
  const auto store = describeStore(impl_->configuration);
  try {
    impl_->database = openDatabase(impl_->configuration, store);
    auto& database = *impl_->database;
    if (!impl_->configuration.isStoredInMemoryOnly) {
      // WAL: a save is one append to the log, readers never block the writer, and a process that
      // dies mid-save leaves the last complete save in place. FULL sync: a save that returned
      // survives a power cut too.
      const auto mode = database.execAndGet("PRAGMA journal_mode = WAL").getString();
      if (mode != "wal") {
        throw PersistenceError(PersistenceError::Kind::cannotOpen,
                               fmt::format("{} cannot be opened in write-ahead mode (got \"{}\").", store, mode));
      }
      database.exec("PRAGMA synchronous = FULL");
    }
    SQLite::Statement tables(database, "SELECT count(*) FROM sqlite_master");
    tables.executeStep();
    if (tables.getColumn(0).getInt64() == 0) {
      createSchema(database, impl_->schema);
    } else {
      checkSchema(database, impl_->schema, store);
    }
    if (impl_->configuration.allowsSave) createIndexes(database, impl_->schema);
  } catch (const SQLite::Exception& error) {
    impl_->database.reset();
    throw storageError(error, fmt::format("{} cannot be opened", store));
  } catch (...) {
    impl_->database.reset();
    throw;
  }
  for (const auto& entity : impl_->schema.entities) impl_->tables.emplace(entity.name, makeStatements(entity));
}

const Schema& ModelContainer::schema() const { return impl_->schema; }
const ModelConfiguration& ModelContainer::configuration() const { return impl_->configuration; }
std::uint64_t ModelContainer::storeIdentifier() const { return impl_->storeIdentifier; }

void ModelContainer::compact() const {
  if (impl_->configuration.isStoredInMemoryOnly) return;
  const auto store = describeStore(impl_->configuration);
  try {
    // The rebuild writes every page afresh, so the free space that held deleted records is gone;
    // emptying the log then leaves them in neither file.
    impl_->database->exec("VACUUM");
    SQLite::Statement truncating(*impl_->database, "PRAGMA wal_checkpoint(TRUNCATE)");
    truncating.executeStep();
    if (truncating.getColumn(0).getInt() != 0) {
      throw PersistenceError(PersistenceError::Kind::storage,
                             fmt::format("The log of {} is in use and was not emptied.", store));
    }
  } catch (const SQLite::Exception& error) {
    throw storageError(error, fmt::format("{} cannot be compacted", store));
  }
}

}  // namespace Platform
