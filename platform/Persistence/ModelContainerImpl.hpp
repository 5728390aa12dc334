#pragma once

// The container's inside, shared by the container and its context. Include from this layer's
// sources only: it brings in SQLiteCpp.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Persistence/ModelContainer.hpp"
#include "platform/Persistence/PersistenceError.hpp"

namespace Platform {

// A statement prepared through SQLite's own interface, for the reads that take columns straight
// into records.
struct RawStatementFinalizer {
  void operator()(sqlite3_stmt* statement) const noexcept;
};
using RawStatement = std::unique_ptr<sqlite3_stmt, RawStatementFinalizer>;

// The SQL of one record kind. Table and column names come from the schema alone (checked to be
// plain identifiers) and are always quoted; values are always bound.
struct TableStatements {
  const EntitySchema* entity = nullptr;  // the container's own copy
  std::string table;                     // quoted
  std::string selectColumns;             // "pk", then every property
  std::string insert;                    // every property
  std::string insertWithKey;             // "pk" first, then every property
  std::string insertIfAbsent;            // insert unless a record holds the id; then nothing
  std::string upsert;                    // insert, or take over the record holding the id
  std::string update;                    // every property, by "pk"
  std::string selectByKey;
  std::string keyForID;
  std::string deleteByKey;
  std::string selectByID;  // the read of the records with one id, as a read by any predicate words it
  std::string countByID;   // their count, likewise

  // The statements of the writes and reads by key, prepared at their first use. Each is looked up
  // here instead of by its text, which is hundreds of characters long for a wide kind.
  struct Prepared {
    std::unique_ptr<SQLite::Statement> insert;
    std::unique_ptr<SQLite::Statement> insertWithKey;
    std::unique_ptr<SQLite::Statement> insertIfAbsent;
    std::unique_ptr<SQLite::Statement> upsert;
    std::unique_ptr<SQLite::Statement> update;
    std::unique_ptr<SQLite::Statement> selectByKey;
    std::unique_ptr<SQLite::Statement> keyForID;
    std::unique_ptr<SQLite::Statement> deleteByKey;
    // The UPDATEs of some properties only, by the set of properties they write (bit i: property i;
    // kinds of at most 64 properties), made at their first use.
    struct PartialUpdate {
      std::string sql;
      std::unique_ptr<SQLite::Statement> statement;
    };
    std::unordered_map<std::uint64_t, PartialUpdate> partialUpdates;
    RawStatement selectByID;
    RawStatement countByID;
  };
  std::unique_ptr<Prepared> prepared = std::make_unique<Prepared>();
};

struct ModelContainer::Impl {
  Schema schema;
  ModelConfiguration configuration;
  std::uint64_t storeIdentifier = 0;
  std::unique_ptr<SQLite::Database> database;
  std::unordered_map<std::string_view, TableStatements> tables;
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statementCache;
  std::unique_ptr<SQLite::Statement> overflowStatement;
  std::unordered_map<std::string, RawStatement> rawStatementCache;
  RawStatement rawOverflowStatement;
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> executeCache;  // a few fixed texts
  bool hasContext = false;
  bool tallyFunctionsRegistered = false;  // the SQL functions the grouped counts' triggers call
  // The grouped counts' shapes (their names and reads), by kind and properties, made at their
  // first use (GroupTally.cpp).
  std::unordered_map<std::string, std::shared_ptr<const void>> tallyShapes;

  // A cached statement, reset and without bindings.
  SQLite::Statement& statement(const std::string& sql);
  // A statement of a kind's own (`slot` is one of its prepared statements), reset and without
  // bindings.
  SQLite::Statement& statement(const std::string& sql, std::unique_ptr<SQLite::Statement>& slot);
  sqlite3_stmt* rawStatement(const std::string& sql);
  // A raw statement of a kind's own, reset and without bindings.
  sqlite3_stmt* rawStatement(const std::string& sql, RawStatement& slot);
  // Runs a statement without results (a transaction's begin or end, say) prepared once, so that
  // it is not parsed again at every write; it never takes the place of a query's statement.
  void execute(const std::string& sql);
  // The statements of a kind the caller names with its own schema; throws unknownEntity when the
  // container's schema has no such kind or has it with other properties.
  const TableStatements& table(const EntitySchema& entity) const;
};

// Resets a cached statement when the use ends, so no read stays open.
class StatementUse {
 public:
  explicit StatementUse(SQLite::Statement& statement) : statement_(statement) {}
  ~StatementUse() {
    try {
      statement_.reset();
    } catch (...) {  // NOLINT(bugprone-empty-catch): reset reports the step's error, already seen
    }
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  SQLite::Statement* operator->() { return &statement_; }
  SQLite::Statement& operator*() { return statement_; }

 private:
  SQLite::Statement& statement_;
};

// Resets a raw statement when the use ends; steps it, reporting failures as the engine's exception.
class RawStatementUse {
 public:
  explicit RawStatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~RawStatementUse();
  RawStatementUse(const RawStatementUse&) = delete;
  RawStatementUse& operator=(const RawStatementUse&) = delete;
  sqlite3_stmt* get() const { return statement_; }
  bool step();  // true while there is a row
  void bind(int index, const PropertyValue& value);
  void bind(int index, std::int64_t value);

 private:
  sqlite3_stmt* statement_;
};

std::string quotedIdentifier(std::string_view name);

// The store's own table of texts by key: its schema version and the stamps of the record kinds.
inline constexpr std::string_view storeMetadataTable = "StoreMetadata";

// Throws invalidRequest when the value is not of the property's kind (or absent for a required
// property).
void checkValue(const EntitySchema& entity, const PropertySchema& property, const PropertyValue& value);
void checkValues(const EntitySchema& entity, const RecordValues& values);

void bindValue(SQLite::Statement& statement, int index, const PropertySchema& property, const PropertyValue& value);
// As bindValue, but a text is bound where it is, without a copy: for the writes, which bind their
// record's values and step at once. `value` must outlive the step; the next use of the cached
// statement clears the binding before anything reads it.
void bindValueInPlace(SQLite::Statement& statement, int index, const PropertySchema& property, const PropertyValue& value);
// A list as the JSON text the store keeps: compact, with bytes that are not UTF-8 as U+FFFD.
std::string encodeTextList(const TextList& list);
// Lists and maps from their JSON text; what cannot be read is left out (an unreadable text is an
// empty list or map).
TextList decodeTextList(std::string_view text);
TextBoolMap decodeTextBoolMap(std::string_view text);
PropertyValue readValue(const SQLite::Column& column, const PropertySchema& property);
// The properties of a row read with `selectColumns`, starting at column `first`.
RecordValues readValues(SQLite::Statement& statement, const EntitySchema& entity, int first);

PersistenceError storageError(const SQLite::Exception& error, std::string_view what);

}  // namespace Platform
