/*
 * Carries out reads and writes of records on one open store, turning predicates and sort orders
 * into SQL and running it through the store's cached statements. The first write opens a
 * transaction that stays open until a save commits it or a rollback drops it, and reads on the
 * same connection see its pending changes. Writes pass through one shared state, which removes the
 * kind's stamp, counts the write and, while the current operation is capturing, notes the values
 * before and after. These captured changes are what undoing, redoing and rolling back a single
 * operation work from. Predicates are checked while their SQL is built, so an invalid one fails
 * before the engine is asked for anything.
 */
#include "platform/Persistence/ModelContext.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "platform/Persistence/ModelContainerImpl.hpp"

namespace Platform {
namespace {

using Kind = PersistenceError::Kind;

// The WHERE clause of a predicate: text with placeholders and the values bound to them, in order.
struct Condition {
  std::string text;
  // Each entry pairs with one "?" of the text, in the order the text names them. A null property
  // means a plain text, bound as such whatever the type of the column it is compared with.
  std::vector<std::pair<const PropertySchema*, PropertyValue>> bindings;
};

// Lists and maps are kept as JSON text, whose order would say nothing about their contents, so
// comparisons, sorting and maxima refuse them.
bool orderable(PropertyType type) { return type != PropertyType::textList && type != PropertyType::textBoolMap; }

// The reference points into `entity`, so it lives no longer than that schema. Callers pass the
// container's own copy, which outlasts the statement being built.
const PropertySchema& propertyNamed(const EntitySchema& entity, std::string_view name) {
  const auto index = entity.indexOf(name);
  if (!index) {
    throw PersistenceError(Kind::invalidRequest, fmt::format("{} has no property \"{}\".", entity.name, name));
  }
  return entity.properties[*index];
}

// Walks the predicate tree depth first, appending text and bindings together so that placeholders
// and values stay in step. Each comparison is built to give true or false, never NULL, even for an
// absent value; otherwise a NOT around it would give NULL too and silently drop the record.
void buildCondition(const Predicate& predicate, const EntitySchema& entity, Condition& out) {
  if (predicate.isAlwaysTrue()) {
    out.text += "1";
    return;
  }
  if (const auto* compound = predicate.asCompound()) {
    if (compound->combination == Predicate::Combination::negation) {
      out.text += "(NOT ";
      buildCondition(compound->operands.front(), entity, out);
      out.text += ")";
      return;
    }
    const std::string_view joiner = compound->combination == Predicate::Combination::all ? " AND " : " OR ";
    out.text += "(";
    // Operands are joined inside one pair of parentheses, so nesting keeps its meaning: an "or" of
    // A and B within an "all" with C becomes ((A OR B) AND C).
    for (std::size_t i = 0; i < compound->operands.size(); ++i) {
      if (i > 0) out.text += joiner;
      buildCondition(compound->operands[i], entity, out);
    }
    out.text += ")";
    return;
  }
  const auto& comparison = *predicate.asComparison();
  const auto& property = propertyNamed(entity, comparison.property);
  // The column's name is the schema's own text, never the caller's.
  const auto column = quotedIdentifier(property.name);
  const bool absent = std::holds_alternative<std::monostate>(comparison.value);
  // Checks the kind of value before binding it. The copy is marked optional so that only the kind
  // matters here, while the binding keeps a pointer to the schema's own property, not to this
  // short-lived copy.
  const auto bindChecked = [&](const PropertyValue& value) {
    PropertySchema optionalView = property;
    optionalView.isOptional = true;
    checkValue(entity, optionalView, value);
    out.bindings.emplace_back(&property, value);
  };
  using Op = Predicate::Operator;
  switch (comparison.op) {
    case Op::equal:
      if (absent) {
        out.text += fmt::format("({} IS NULL)", column);
      } else {
        bindChecked(comparison.value);
        // IS keeps the test two-valued for absent values, so a negation of it behaves.
        out.text += property.isOptional ? fmt::format("({} IS ?)", column) : fmt::format("({} = ?)", column);
      }
      return;
    case Op::notEqual:
      if (absent) {
        out.text += fmt::format("({} IS NOT NULL)", column);
      } else {
        bindChecked(comparison.value);
        // IS NOT counts an absent value as different: among "a", "b" and absent, not equal to "a"
        // finds "b" and the absent one. A plain <> would give NULL for the last and lose it.
        out.text += fmt::format("({} IS NOT ?)", column);
      }
      return;
    case Op::less:
    case Op::lessOrEqual:
    case Op::greater:
    case Op::greaterOrEqual: {
      if (absent || !orderable(property.type)) {
        throw PersistenceError(Kind::invalidRequest,
                               fmt::format("The property {} of {} cannot be ordered against that value.",
                                           property.name, entity.name));
      }
      bindChecked(comparison.value);
      const std::string_view sign = comparison.op == Op::less          ? "<"
                                    : comparison.op == Op::lessOrEqual ? "<="
                                    : comparison.op == Op::greater     ? ">"
                                                                       : ">=";
      // For an absent value the first test is false, which makes the whole AND false instead of
      // NULL. So "less than 5" leaves the record out and its negation takes it in.
      out.text += property.isOptional ? fmt::format("({0} IS NOT NULL AND {0} {1} ?)", column, sign)
                                      : fmt::format("({} {} ?)", column, sign);
      return;
    }
    case Op::in: {
      // An absent value in the list cannot go through IN, because NULL never equals anything
      // there. It becomes a separate IS NULL test: {a, absent, b} gives (c IS NULL OR (c IS NOT
      // NULL AND c IN (?, ?))).
      bool withAbsent = false;
      std::string placeholders;
      for (const auto& value : comparison.values) {
        if (std::holds_alternative<std::monostate>(value)) {
          withAbsent = true;
          continue;
        }
        bindChecked(value);
        placeholders += placeholders.empty() ? "?" : ", ?";
      }
      // "IN ()" is avoided for a list without present values: "0" matches nothing. An empty list
      // therefore finds no record, and a list of only an absent value finds just the records
      // without one.
      std::string present = placeholders.empty() ? std::string("0")
                                                 : fmt::format("({0} IS NOT NULL AND {0} IN ({1}))", column, placeholders);
      out.text += withAbsent ? fmt::format("({} IS NULL OR {})", column, present) : present;
      return;
    }
    case Op::contains: {
      if (!std::holds_alternative<std::string>(comparison.value) ||
          !(property.type == PropertyType::text || property.type == PropertyType::textList ||
            property.type == PropertyType::textBoolMap)) {
        throw PersistenceError(Kind::invalidRequest,
                               fmt::format("The property {} of {} cannot contain that value.", property.name, entity.name));
      }
      // The sought value is a text even where the column holds a list or a map, so it is bound
      // without the property, whose type would not fit it.
      out.bindings.emplace_back(nullptr, comparison.value);
      if (property.type == PropertyType::text) {
        // instr gives NULL for an absent text; coalesce turns that into 0, "not found", so that a
        // negation still works.
        out.text += fmt::format("(coalesce(instr({}, ?), 0) > 0)", column);
      } else if (property.type == PropertyType::textList) {
        // An absent list gives json_each no rows, so EXISTS is false and not NULL. A list matches
        // by a whole element, where a text property matches by any part of it.
        out.text += fmt::format("EXISTS (SELECT 1 FROM json_each({}) WHERE json_each.value = ?)", column);
      } else {
        out.text += fmt::format("EXISTS (SELECT 1 FROM json_each({}) WHERE json_each.key = ?)", column);
      }
      return;
    }
  }
}

// Ends with the primary key in every case, which also gives the trailing comma something to join.
// Records equal in all sort properties then keep one fixed order, without which pages cut by limit
// and offset could repeat or miss some.
std::string orderClause(const std::vector<SortDescriptor>& sortBy, const EntitySchema& entity) {
  std::string text = " ORDER BY ";
  for (const auto& sort : sortBy) {
    const auto& property = propertyNamed(entity, sort.property);
    if (!orderable(property.type)) {
      throw PersistenceError(Kind::invalidRequest,
                             fmt::format("The property {} of {} cannot be sorted by.", property.name, entity.name));
    }
    text += fmt::format("{} {}, ", quotedIdentifier(property.name), sort.order == SortOrder::forward ? "ASC" : "DESC");
  }
  text += "\"pk\" ASC";
  return text;
}

// Returns the next free placeholder number. SQLite counts from 1, so after two bindings the result
// is 3, where a fetch puts its limit.
int bindCondition(SQLite::Statement& statement, const Condition& condition) {
  int index = 1;
  // Stands in for the null property of a "contains" binding.
  static const PropertySchema textProperty{"", PropertyType::text, true, false};
  for (const auto& [property, value] : condition.bindings) {
    bindValue(statement, index++, property ? *property : textProperty, value);
  }
  return index;
}

int bindCondition(RawStatementUse& statement, const Condition& condition) {
  int index = 1;
  for (const auto& binding : condition.bindings) statement.bind(index++, binding.second);
  return index;
}

// A kind's stamp is the metadata row of this key.
std::string stampKey(std::string_view entity) { return fmt::format("stamp {}", entity); }
// This text and the two below are built once. They also serve as keys of the statement cache, so
// each leads to one prepared statement, with the kind's key bound as a value.
const std::string& removeStampSql() {
  static const std::string sql = fmt::format("DELETE FROM {} WHERE \"key\" = ?", quotedIdentifier(storeMetadataTable));
  return sql;
}
const std::string& readStampSql() {
  static const std::string sql = fmt::format("SELECT \"value\" FROM {} WHERE \"key\" = ?", quotedIdentifier(storeMetadataTable));
  return sql;
}
// Replaces the text of an existing stamp, so a kind has at most one row here.
const std::string& putStampSql() {
  static const std::string sql = fmt::format(
      "INSERT INTO {} (\"key\", \"value\") VALUES (?, ?) ON CONFLICT(\"key\") DO UPDATE SET \"value\" = excluded.\"value\"",
      quotedIdentifier(storeMetadataTable));
  return sql;
}

// One operation's captured changes. What they were at the context's last save is kept without a
// copy at each save: the entries then held are the first `savedCount`, and entries only join at
// the end, so until one of those is changed or dropped the saved state is that prefix. Only then
// is the prefix copied (`atLastSave`), once per save.
struct Capture {
  // The net effect so far, with at most one entry for a record, as `record` merges later writes
  // into the first.
  ChangeSet changes;
  // Set only once the first `savedCount` entries no longer show the saved state; from then until
  // the next save it is the reference and `savedCount` is not consulted for restoring.
  std::optional<ChangeSet> atLastSave;
  std::size_t savedCount = 0;
  // This operation's writes since the last save. `rollbackOperation` compares it with the
  // context's own count to learn whether other work is pending.
  std::size_t unsavedWrites = 0;

  // Before entry `index` changes or goes.
  void keepSavedBefore(std::size_t index) {
    // With three entries saved, touching the fourth or later needs no copy, while touching one of
    // the first three copies those three. A second touch finds the copy made and leaves it alone.
    if (atLastSave || index >= savedCount) return;
    atLastSave.emplace();
    atLastSave->changes.assign(changes.changes.begin(),
                               changes.changes.begin() + static_cast<std::ptrdiff_t>(savedCount));
  }
  void saved() {
    atLastSave.reset();
    savedCount = changes.changes.size();
    unsavedWrites = 0;
  }
  // Used when the engine has dropped the transaction: entries about unsaved writes must go with
  // it, or undoing them later would act on rows that never changed.
  void backToSaved() {
    if (atLastSave) {
      changes = std::move(*atLastSave);
    } else {
      changes.changes.erase(changes.changes.begin() + static_cast<std::ptrdiff_t>(savedCount), changes.changes.end());
    }
    saved();
  }
  // The length of `changes` cannot answer this, since entries that were saved may since have been
  // merged away.
  bool savedNothing() const { return atLastSave ? atLastSave->empty() : savedCount == 0; }
};

}  // namespace

// The working state behind a context. Its methods let the engine's exceptions through, and the
// context's public methods translate them. Every writing path must call `ensureTransaction` first,
// then remove the kind's stamp, execute, record the change and count the write.
struct ModelContext::State {
  ModelContainer::Impl& store;
  bool inTransaction = false;
  std::size_t unsavedWrites = 0;
  // Only ever grows, also across saves and rollbacks. The keys are views, so they must come from
  // the container's own schema and not from a caller's.
  std::unordered_map<std::string_view, std::uint64_t> writes;  // by kind
  // Added to the count of every kind in `writesTo`, since a discarded transaction may have changed
  // the records of any of them.
  std::uint64_t discards = 0;
  // The kinds known to have no stamp in the store as this transaction leaves it: their writes need
  // not remove one. Forgotten whenever the engine takes writes back.
  std::unordered_set<std::string_view> unstamped;
  // A count and not a flag, so that holds can nest.
  int saveHolds = 0;
  // Being a map of nodes, it keeps pointers from `activeCapture` valid while other operations
  // begin or end capturing.
  std::map<OperationToken, Capture> captures;
  // Set by an OperationScope; takes precedence over `source`.
  std::optional<OperationToken> scoped;
  OperationSource source;
  // True while `rollbackOperation` undoes changes, so that the undoing is not captured as
  // someone's new work.
  bool suppressCapture = false;

  explicit State(ModelContainer::Impl& impl) : store(impl) {}

  void ensureTransaction() {
    if (inTransaction) return;
    // IMMEDIATE takes the write lock at once. Another writer on the file is thus met here, before
    // anything is written, and not in the middle of the work.
    store.execute("BEGIN IMMEDIATE");
    inTransaction = true;
  }

  std::optional<OperationToken> current() const {
    if (scoped) return scoped;
    if (source) return source();
    return std::nullopt;
  }

  Capture* activeCapture() {
    // With no capture open the operation source is not even asked, which keeps ordinary writes
    // cheap.
    if (suppressCapture || captures.empty()) return nullptr;
    const auto op = current();
    if (!op) return nullptr;
    const auto found = captures.find(*op);
    return found == captures.end() ? nullptr : &found->second;
  }

  void wrote(Capture* capture, std::string_view entity) {
    ++unsavedWrites;
    ++writes[entity];
    if (capture) ++capture->unsavedWrites;
  }

  // Before any write to a record of the kind: its stamp goes, in the same transaction.
  void removeStampOf(std::string_view entity) {
    // A hundred inserts of one kind run the DELETE once. The kind is remembered only after the
    // statement succeeded, so a failure leaves the next write to try again.
    if (unstamped.contains(entity)) return;
    StatementUse use(store.statement(removeStampSql()));
    use->bind(1, stampKey(entity));
    use->exec();
    unstamped.insert(entity);
  }

  // Brings the bookkeeping in line after the engine's transaction has ended without a commit; it
  // does not end one itself. `writes` keeps its counts while `discards` rises, so the sum a caller
  // watches never falls back to an earlier number.
  void forgetUnsaved() {
    unstamped.clear();
    ++discards;
    inTransaction = false;
    unsavedWrites = 0;
    for (auto& [op, capture] : captures) capture.backToSaved();
  }

  // Merges a write into the operation's entry for that record. The first `before` is kept and the
  // latest `after` replaces the previous one, so a title going a, b, c leaves one change from a to
  // c. Key and kind name together identify the record, as keys repeat between kinds.
  static void record(Capture* capture, std::string_view entity, std::int64_t key, RecordChange::Kind kind,
                     std::optional<RecordValues> before, std::optional<RecordValues> after) {
    if (!capture) return;
    auto& changes = capture->changes.changes;
    const auto found = std::find_if(changes.begin(), changes.end(), [&](const RecordChange& change) {
      return change.primaryKey == key && change.entityName == entity;
    });
    if (found == changes.end()) {
      changes.push_back(RecordChange{entity, key, kind, std::move(before), std::move(after)});
      return;
    }
    // Must come before every change or erasure below, because it copies the entries as they still
    // are.
    capture->keepSavedBefore(static_cast<std::size_t>(found - changes.begin()));
    using K = RecordChange::Kind;
    auto& change = *found;
    if (kind == K::deleted) {
      // Inserted and deleted within the same operation: nothing is left to undo, so the entry
      // goes.
      if (change.kind == K::inserted) {
        changes.erase(found);
        return;
      }
      // The entry's own `before` stays, not the one passed in: undoing has to return to the values
      // from before the operation, not to those just before the deletion.
      change.kind = K::deleted;
      change.after.reset();
      return;
    }
    // A record that comes back at its old key existed before the operation, so for the operation
    // as a whole it was changed, not inserted.
    if (change.kind == K::deleted) change.kind = K::changed;
    change.after = std::move(after);
    // Values that have returned to where they began leave no entry, as when a title goes from a to
    // b and back to a.
    if (change.kind == K::changed && change.before == change.after) changes.erase(found);
  }

  // Reading rows by key and id.
  std::optional<RecordValues> selectByKey(const TableStatements& table, std::int64_t key) {
    StatementUse use(store.statement(table.selectByKey, table.prepared->selectByKey));
    use->bind(1, static_cast<std::int64_t>(key));
    if (!use->executeStep()) return std::nullopt;
    // Column 0 is the primary key, so the properties start at 1.
    return readValues(*use, *table.entity, 1);
  }

  // Finds the row holding the same id as `values`. The id must be present as a text, since
  // std::get throws for any other alternative.
  std::optional<std::int64_t> keyForID(const TableStatements& table, const RecordValues& values) {
    StatementUse use(store.statement(table.keyForID, table.prepared->keyForID));
    use->bind(1, std::get<std::string>(values[table.entity->idIndex()]));
    if (!use->executeStep()) return std::nullopt;
    return use->getColumn(0).getInt64();
  }

  // The writes; each is captured for the current operation when it is capturing.
  std::int64_t writeInsert(const TableStatements& table, RecordValues values, std::optional<std::int64_t> key) {
    // With a key the record goes to that exact row, as an undone deletion needs; without one the
    // engine chooses the key.
    auto* capture = activeCapture();
    const auto& entity = *table.entity;
    removeStampOf(entity.name);
    StatementUse use(key ? store.statement(table.insertWithKey, table.prepared->insertWithKey)
                         : store.statement(table.insert, table.prepared->insert));
    int index = 1;
    if (key) use->bind(index++, static_cast<std::int64_t>(*key));
    for (std::size_t i = 0; i < values.size(); ++i) bindValueInPlace(*use, index++, entity.properties[i], values[i]);
    use->exec();
    // To be read before another insert on this connection replaces it.
    const std::int64_t inserted = key ? *key : store.database->getLastInsertRowid();
    // `values` may be moved away only now: its texts were bound in place, so the engine read them
    // from here during exec.
    record(capture, entity.name, inserted, RecordChange::Kind::inserted, std::nullopt, std::move(values));
    wrote(capture, entity.name);
    return inserted;
  }

  // Writes `values` to the row with this key. `before` must be what the row holds now, as columns
  // equal in both are left untouched; without it all columns are set.
  void writeUpdate(const TableStatements& table, std::int64_t key, RecordValues values,
                   std::optional<RecordValues> before) {
    auto* capture = activeCapture();
    const auto& entity = *table.entity;
    removeStampOf(entity.name);
    // Where the stored values are known, only the columns that change are set: the engine then
    // rewrites only the indexes over them and fires only the triggers that watch them.
    std::vector<std::size_t> changed;
    if (before) changed.reserve(values.size());
    if (before && before->size() == values.size()) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        if ((*before)[i] != values[i]) changed.push_back(i);
      }
      if (changed.empty()) {
        record(capture, entity.name, key, RecordChange::Kind::changed, std::move(before), std::move(values));
        wrote(capture, entity.name);  // still a write of the context's, as callers asking for changes expect
        return;          // the row already holds every value
      }
    }
    // With five properties of which the second and fourth differ, `changed` is {1, 3} and a
    // partial UPDATE sets those two. If all differ, or `before` is missing, the kind's full UPDATE
    // serves.
    const bool partial = !changed.empty() && changed.size() < values.size();
    StatementUse use(partial ? partialUpdate(table, changed) : store.statement(table.update, table.prepared->update));
    int index = 1;
    if (!partial) {
      for (std::size_t i = 0; i < values.size(); ++i) bindValueInPlace(*use, index++, entity.properties[i], values[i]);
    } else {
      for (const std::size_t i : changed) bindValueInPlace(*use, index++, entity.properties[i], values[i]);
    }
    // The key's placeholder follows those of the set columns, so its number depends on how many
    // were bound: 3 after two columns.
    use->bind(index, static_cast<std::int64_t>(key));
    if (use->exec() == 0) {
      throw PersistenceError(Kind::recordNotFound,
                             fmt::format("The record of {} was deleted before the change.", entity.name));
    }
    record(capture, entity.name, key, RecordChange::Kind::changed, std::move(before), std::move(values));
    wrote(capture, entity.name);
  }

  // The UPDATE of the `changed` properties alone (ascending), by "pk".
  SQLite::Statement& partialUpdate(const TableStatements& table, const std::vector<std::size_t>& changed) {
    const auto& entity = *table.entity;
    const auto sqlOf = [&] {
      std::string sql = "UPDATE " + table.table + " SET ";
      for (const std::size_t i : changed) {
        if (i != changed.front()) sql += ", ";
        sql += quotedIdentifier(entity.properties[i].name);
        sql += " = ?";
      }
      return sql + " WHERE \"pk\" = ?";
    };
    // A 64-bit mask cannot tell more than 64 properties apart, so wider kinds go through the cache
    // by text.
    if (entity.properties.size() > 64) return store.statement(sqlOf());
    // One bit per property to set, so {1, 3} gives binary 1010, which is 10. The same set of
    // properties meets the same prepared statement again, whatever the values.
    std::uint64_t mask = 0;
    for (const std::size_t i : changed) mask |= std::uint64_t{1} << i;
    auto& kept = table.prepared->partialUpdates[mask];
    if (kept.sql.empty()) kept.sql = sqlOf();
    return store.statement(kept.sql, kept.statement);
  }

  void writeDelete(const TableStatements& table, std::int64_t key, std::optional<RecordValues> before) {
    auto* capture = activeCapture();
    removeStampOf(table.entity->name);
    StatementUse use(store.statement(table.deleteByKey, table.prepared->deleteByKey));
    use->bind(1, static_cast<std::int64_t>(key));
    // No such row means nothing to record or count; deleting a missing record is not an error.
    if (use->exec() == 0) return;
    record(capture, table.entity->name, key, RecordChange::Kind::deleted, std::move(before), std::nullopt);
    wrote(capture, table.entity->name);
  }

  // Puts a record back at its own row; when its id has meanwhile gone to another record, that
  // record takes the values (the rule for a duplicate id).
  void restore(const TableStatements& table, std::int64_t key, const RecordValues& values) {
    // The row still exists: it is brought to the given values, and nothing is written if it
    // already has them.
    if (auto current = selectByKey(table, key)) {
      if (*current != values) writeUpdate(table, key, values, std::move(current));
      return;
    }
    // The row is gone but its id lives on at another key. Inserting would make a second record
    // with that id, so its present holder is updated.
    if (const auto holder = keyForID(table, values)) {
      writeUpdate(table, *holder, values, selectByKey(table, *holder));
      return;
    }
    writeInsert(table, values, key);
  }

  // Moves the properties that `from` → `to` changed, where they still hold `from`'s value.
  void patch(const TableStatements& table, std::int64_t key, const RecordValues& from, const RecordValues& to) {
    // A record deleted in the meantime stays deleted; a patch does not bring it back.
    auto current = selectByKey(table, key);
    if (!current) return;
    auto next = *current;
    for (std::size_t i = 0; i < next.size() && i < from.size() && i < to.size(); ++i) {
      // Say an operation changed a title from a to b, and undoing it patches from b to a. If
      // someone has since made it c, c is kept, while other properties still at the operation's
      // value go back.
      if (from[i] != to[i] && next[i] == from[i]) next[i] = to[i];
    }
    if (next != *current) writeUpdate(table, key, std::move(next), std::move(current));
  }

  // Captured changes carry only the kind's name, so this looks it up by name alone, without
  // comparing properties as `store.table` does.
  const TableStatements& tableNamed(std::string_view name) const {
    const auto found = store.tables.find(name);
    if (found == store.tables.end()) {
      throw PersistenceError(Kind::unknownEntity, fmt::format("The store's schema has no record kind {}.", name));
    }
    return found->second;
  }

  // Runs several writes as one: on failure none of them stays, in the store or in the captures.
  template <class F>
  void atomically(F&& body) {
    // The savepoint has to lie inside a transaction. Opened on its own it would start one, and its
    // RELEASE would commit the writes without a save.
    ensureTransaction();
    // Both copies are taken before the body runs, as its writes alter the captures and the count.
    const auto savedCaptures = captures;
    const auto savedWrites = unsavedWrites;
    store.execute("SAVEPOINT \"multiple\"");
    try {
      body();
      store.execute("RELEASE \"multiple\"");
    } catch (...) {
      // ROLLBACK TO undoes the writes but leaves the savepoint open; the RELEASE after it closes
      // it. The surrounding transaction, with its earlier pending writes, goes on.
      store.execute("ROLLBACK TO \"multiple\"");
      store.execute("RELEASE \"multiple\"");
      unstamped.clear();  // a stamp removed inside is back
      captures = savedCaptures;
      unsavedWrites = savedWrites;
      throw;
    }
  }

  // A primary key alone could by chance match a row of another kind or store, so both are compared
  // before a write uses it.
  void checkIdentity(const EntitySchema& entity, const PersistentIdentifier& identity) const {
    if (identity.storeIdentifier != store.storeIdentifier || identity.entityName != entity.name) {
      throw PersistenceError(Kind::notInContext,
                             fmt::format("The record of {} was neither inserted into nor fetched from this store.",
                                         entity.name));
    }
  }
};

namespace {

// Turns the engine's exception into the layer's own error, with `what` as the beginning of the
// message.
template <class F>
auto translatingErrors(std::string_view what, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const SQLite::Exception& error) {
    throw storageError(error, what);
  }
}

// The message names the record kind; it is made only when the engine fails, not at every call.
template <class F>
auto translatingErrors(std::string_view what, std::string_view entity, F&& body)
    -> decltype(body()) {
  // `what` holds one {} for the kind's name. It is known only at run time, hence vformat.
  try {
    return body();
  } catch (const SQLite::Exception& error) {
    throw storageError(error, fmt::vformat(what, fmt::make_format_args(entity)));
  }
}

}  // namespace

ModelContext::ModelContext(const ModelContainer& container) : container_(container) {
  auto& impl = *container_.impl();
  // Two contexts on one connection would share a single transaction, so one could commit or drop
  // the other's writes. The refused context leaves the flag as it is, because it belongs to the
  // first.
  if (impl.hasContext) {
    throw PersistenceError(Kind::contextInUse, "The store already has a context working on it.");
  }
  impl.hasContext = true;
  state_ = std::make_unique<State>(impl);
}

// Changes not saved by now are discarded, not committed. Clearing the flag at the end lets another
// context take up the store.
ModelContext::~ModelContext() {
  if (state_->inTransaction) {
    try {
      state_->store.execute("ROLLBACK");
    } catch (...) {  // NOLINT(bugprone-empty-catch): the connection rolls back when it closes anyway
    }
  }
  state_->store.hasContext = false;
}

// Inserts a record, or gives its values to the record already holding the same id. The identity
// returned is then that of the existing row.
PersistentIdentifier ModelContext::insertValues(const EntitySchema& entity, RecordValues values) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  checkValues(own, values);
  const std::int64_t key = translatingErrors("A record of {} could not be inserted", own.name, [&] {
    s.ensureTransaction();
    // A capture needs the old values, which an upsert would overwrite unseen. So the id is looked
    // up first: a held id is written and recorded as a change, a new one as an insert.
    if (auto* capture = s.activeCapture()) {
      (void)capture;
      if (const auto existing = s.keyForID(table, values)) {
        auto before = s.selectByKey(table, *existing);
        s.writeUpdate(table, *existing, std::move(values), std::move(before));
        return *existing;
      }
      return s.writeInsert(table, std::move(values), std::nullopt);
    }
    // A new id, the common case, is a plain insert: the upsert's RETURNING makes the engine collect
    // its result in a temporary table at every row.
    s.removeStampOf(own.name);
    {
      StatementUse use(s.store.statement(table.insertIfAbsent, table.prepared->insertIfAbsent));
      for (std::size_t i = 0; i < values.size(); ++i) bindValueInPlace(*use, static_cast<int>(i) + 1, own.properties[i], values[i]);
      // One row written means the id was new. Zero means a record holds it and nothing was done,
      // so the upsert below takes over once this block has reset its statement.
      if (use->exec() == 1) {
        s.wrote(nullptr, own.name);
        return s.store.database->getLastInsertRowid();
      }
    }
    StatementUse use(s.store.statement(table.upsert, table.prepared->upsert));
    for (std::size_t i = 0; i < values.size(); ++i) bindValueInPlace(*use, static_cast<int>(i) + 1, own.properties[i], values[i]);
    use->executeStep();
    // The upsert returns the key of the row it wrote, whether inserted or taken over; the last
    // insert's key would not tell the latter.
    const std::int64_t written = use->getColumn(0).getInt64();
    s.wrote(nullptr, own.name);
    return written;
  });
  return PersistentIdentifier{s.store.storeIdentifier, own.name, key};
}

// Replaces a record's values. `stored` lets a caller who knows the present values pass them, which
// sets only the differing columns and spares the read below.
void ModelContext::changeValues(const EntitySchema& entity, const PersistentIdentifier& identity, RecordValues values,
                                std::optional<RecordValues> stored) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  s.checkIdentity(own, identity);
  checkValues(own, values);
  translatingErrors("A record of {} could not be changed", own.name, [&] {
    s.ensureTransaction();
    // Without a capture the old values are not worth a read of their own, and a missing record
    // shows when the UPDATE touches no row.
    if (!stored && s.activeCapture()) {
      stored = s.selectByKey(table, identity.primaryKey);
      if (!stored) {
        throw PersistenceError(Kind::recordNotFound,
                               fmt::format("The record of {} was deleted before the change.", own.name));
      }
    }
    s.writeUpdate(table, identity.primaryKey, std::move(values), std::move(stored));
  });
}

void ModelContext::removeRecord(const EntitySchema& entity, const PersistentIdentifier& identity) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  s.checkIdentity(*table.entity, identity);
  translatingErrors("A record of {} could not be deleted", entity.name, [&] {
    s.ensureTransaction();
    std::optional<RecordValues> before;
    if (s.activeCapture()) {
      before = s.selectByKey(table, identity.primaryKey);
      // Already gone, so there is nothing to delete or to capture.
      if (!before) return;
    }
    s.writeDelete(table, identity.primaryKey, std::move(before));
  });
}

// Deletes all records the predicate matches and returns their number. The condition is built
// before the transaction is opened, so an invalid predicate leaves none behind.
std::size_t ModelContext::removeWhere(const EntitySchema& entity, const Predicate& predicate) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  Condition condition;
  buildCondition(predicate, own, condition);
  return translatingErrors("Records of {} could not be deleted", own.name, [&]() -> std::size_t {
    s.ensureTransaction();
    auto* capture = s.activeCapture();
    // The rows are read before they go, through the same condition as the DELETE, so that both
    // cover the same records. The statement is reset at the end of this block, before the deletion
    // starts.
    if (capture) {
      StatementUse use(s.store.statement(
          fmt::format("SELECT {} FROM {} WHERE {}", table.selectColumns, table.table, condition.text)));
      bindCondition(*use, condition);
      while (use->executeStep()) {
        State::record(capture, own.name, use->getColumn(0).getInt64(), RecordChange::Kind::deleted,
                      readValues(*use, own, 1), std::nullopt);
      }
    }
    s.removeStampOf(own.name);
    StatementUse use(s.store.statement(fmt::format("DELETE FROM {} WHERE {}", table.table, condition.text)));
    bindCondition(*use, condition);
    const auto count = static_cast<std::size_t>(use->exec());
    // Counts as one write however many rows went; a deletion that matched nothing counts as none.
    if (count > 0) s.wrote(capture, own.name);
    return count;
  });
}

namespace {

// The SELECT of a fetch and the values it binds; queries of one shape have one text, so they share
// a prepared statement.
std::string fetchSql(const TableStatements& table, const FetchRequest& request, const Condition& condition) {
  const auto& own = *table.entity;
  std::string sql = fmt::format("SELECT {} FROM {}", table.selectColumns, table.table);
  // An always-true predicate binds no values, so its WHERE can be dropped without shifting the
  // placeholders that follow.
  if (!request.predicate.isAlwaysTrue()) sql += " WHERE " + condition.text;
  sql += orderClause(request.sortBy, own);
  // The numbers are bound and not written into the text, so every page of a list shares one
  // prepared statement.
  if (request.fetchLimit || request.fetchOffset > 0) sql += " LIMIT ? OFFSET ?";
  return sql;
}

template <class Statement>
void bindFetch(Statement& statement, const FetchRequest& request, const Condition& condition) {
  int index = bindCondition(statement, condition);
  if (request.fetchLimit || request.fetchOffset > 0) {
    // SQLite knows OFFSET only together with LIMIT, and a negative limit means none: skipping 20
    // records without a limit becomes LIMIT -1 OFFSET 20.
    statement.bind(index++, request.fetchLimit ? static_cast<std::int64_t>(*request.fetchLimit) : std::int64_t{-1});
    statement.bind(index, static_cast<std::int64_t>(request.fetchOffset));
  }
}

}  // namespace

// Reads all matching records into memory, each with its identity; `fetchRows` instead hands them
// over one at a time.
std::vector<StoredRecord> ModelContext::fetchValues(const EntitySchema& entity, const FetchRequest& request) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  Condition condition;
  buildCondition(request.predicate, own, condition);
  const auto sql = fetchSql(table, request, condition);
  return translatingErrors("Records of {} could not be read", own.name, [&] {
    StatementUse use(s.store.statement(sql));
    bindFetch(*use, request, condition);
    std::vector<StoredRecord> records;
    while (use->executeStep()) {
      records.push_back(StoredRecord{PersistentIdentifier{s.store.storeIdentifier, own.name, use->getColumn(0).getInt64()},
                                     readValues(*use, own, 1)});
    }
    return records;
  });
}

namespace {

// The id a read asks for when it is the read of the records with one id and nothing else (the
// most frequent read), or nothing. Its statement is then the kind's own: the same text the read
// would make, neither made nor looked up again at each read.
const PropertyValue* soughtID(const EntitySchema& entity, const FetchRequest& request) {
  // Any sorting, limit or offset would make a different text than the prepared one, so such
  // requests take the general way.
  if (!request.sortBy.empty() || request.fetchLimit || request.fetchOffset > 0) return nullptr;
  const auto* comparison = request.predicate.asComparison();
  if (!comparison || comparison->op != Predicate::Operator::equal || comparison->property != "id") return nullptr;
  if (!std::holds_alternative<std::string>(comparison->value)) return nullptr;
  const auto& property = entity.properties[entity.idIndex()];
  // An optional id would be compared with IS, again another text. The pointer returned leads into
  // `request` and is valid as long as that is.
  return property.type == PropertyType::text && !property.isOptional ? &comparison->value : nullptr;
}

}  // namespace

void ModelContext::fetchRows(const EntitySchema& entity, const FetchRequest& request, const RowVisitor& each) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  if (const auto* id = soughtID(own, request)) {
    translatingErrors("Records of {} could not be read", own.name, [&] {
      // The statement is shared by the reads by id of this kind and is reset whenever it is asked
      // for, so a visitor must not start another such read of the same kind.
      RawStatementUse use(s.store.rawStatement(table.selectByID, table.prepared->selectByID));
      use.bind(1, *id);
      sqlite3_stmt* const statement = use.get();
      while (use.step()) {
        // The reader looks at the statement's current row and is gone after this turn of the loop,
        // so `each` has to take what it needs before it returns.
        RowReader row(statement, own, 1);
        each(row, PersistentIdentifier{s.store.storeIdentifier, own.name, sqlite3_column_int64(statement, 0)});
      }
    });
    return;
  }
  Condition condition;
  buildCondition(request.predicate, own, condition);
  const auto sql = fetchSql(table, request, condition);
  translatingErrors("Records of {} could not be read", own.name, [&] {
    RawStatementUse use(s.store.rawStatement(sql));
    bindFetch(use, request, condition);
    sqlite3_stmt* const statement = use.get();
    while (use.step()) {
      RowReader row(statement, own, 1);
      each(row, PersistentIdentifier{s.store.storeIdentifier, own.name, sqlite3_column_int64(statement, 0)});
    }
  });
}

bool ModelContext::rowFor(const EntitySchema& entity, const PersistentIdentifier& identity, const RowVisitor& each) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  // An identity from elsewhere is answered like a missing record, with false; the writes throw for
  // it instead.
  if (identity.storeIdentifier != s.store.storeIdentifier || identity.entityName != own.name) return false;
  return translatingErrors("A record of {} could not be read", entity.name, [&] {
    // Looked up by its text, because the kind's own slot for this SQL holds a statement of the
    // other, wrapped type.
    RawStatementUse use(s.store.rawStatement(table.selectByKey));
    use.bind(1, static_cast<std::int64_t>(identity.primaryKey));
    if (!use.step()) return false;
    RowReader row(use.get(), own, 1);
    each(row, PersistentIdentifier{s.store.storeIdentifier, own.name, identity.primaryKey});
    return true;
  });
}

std::size_t ModelContext::countValues(const EntitySchema& entity, const FetchRequest& request) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  if (const auto* id = soughtID(own, request)) {
    return translatingErrors("Records of {} could not be counted", own.name, [&] {
      RawStatementUse use(s.store.rawStatement(table.countByID, table.prepared->countByID));
      use.bind(1, *id);
      // A count gives exactly one row even when nothing matches, so the result of the step needs
      // no test.
      use.step();
      return static_cast<std::size_t>(sqlite3_column_int64(use.get(), 0));
    });
  }
  Condition condition;
  buildCondition(request.predicate, own, condition);
  const bool limited = request.fetchLimit || request.fetchOffset > 0;
  // The limit has to apply to the rows, not to the single row a count returns, hence the inner
  // SELECT. With 50 matches, a limit of 20 and an offset of 40 the result is 10.
  const auto sql = limited ? fmt::format("SELECT count(*) FROM (SELECT 1 FROM {} WHERE {} LIMIT ? OFFSET ?)",
                                         table.table, condition.text)
                           : fmt::format("SELECT count(*) FROM {} WHERE {}", table.table, condition.text);
  return translatingErrors("Records of {} could not be counted", own.name, [&] {
    StatementUse use(s.store.statement(sql));
    int index = bindCondition(*use, condition);
    if (limited) {
      use->bind(index++, request.fetchLimit ? static_cast<std::int64_t>(*request.fetchLimit) : std::int64_t{-1});
      use->bind(index, static_cast<std::int64_t>(request.fetchOffset));
    }
    use->executeStep();
    return static_cast<std::size_t>(use->getColumn(0).getInt64());
  });
}

// Uses only the predicate of the request; sorting, limit and offset have no influence on the
// result.
std::optional<PropertyValue> ModelContext::greatestValue(const EntitySchema& entity, const FetchRequest& request,
                                                         std::string_view property) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  const auto& measured = propertyNamed(own, property);
  if (!orderable(measured.type)) {
    throw PersistenceError(Kind::invalidRequest,
                           fmt::format("The property {} of {} has no greatest value.", measured.name, own.name));
  }
  Condition condition;
  buildCondition(request.predicate, own, condition);
  const auto sql = fmt::format("SELECT max({}) FROM {} WHERE {}", quotedIdentifier(measured.name), table.table,
                               condition.text);
  return translatingErrors("Records of {} could not be read", own.name, [&]() -> std::optional<PropertyValue> {
    StatementUse use(s.store.statement(sql));
    bindCondition(*use, condition);
    use->executeStep();
    const auto column = use->getColumn(0);
    // max skips absent values and gives NULL when none are left, so "no record matches" and "no
    // match has a value" both end as nothing.
    if (column.isNull()) return std::nullopt;
    return readValue(column, measured);
  });
}

std::optional<RecordValues> ModelContext::valuesFor(const EntitySchema& entity, const PersistentIdentifier& identity) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  if (identity.storeIdentifier != s.store.storeIdentifier || identity.entityName != table.entity->name) {
    return std::nullopt;
  }
  return translatingErrors("A record of {} could not be read", entity.name,
                           [&] { return s.selectByKey(table, identity.primaryKey); });
}

std::vector<GroupCount> ModelContext::groupCounts(const EntitySchema& entity, const FetchRequest& request,
                                                 const std::vector<std::string>& groupBy) {
  auto& s = *state_;
  const auto& table = s.store.table(entity);
  const auto& own = *table.entity;
  // Without a property the SELECT would begin with a comma, so this is refused before any SQL is
  // made.
  if (groupBy.empty()) {
    throw PersistenceError(Kind::invalidRequest, fmt::format("A grouped count of {} needs a property.", own.name));
  }
  std::vector<const PropertySchema*> properties;
  std::string columns;
  for (const auto& name : groupBy) {
    const auto& property = propertyNamed(own, name);
    properties.push_back(&property);
    columns += fmt::format("{}{}", columns.empty() ? "" : ", ", quotedIdentifier(property.name));
  }
  Condition condition;
  buildCondition(request.predicate, own, condition);
  // Groups come in ascending order of their values, the absent value forming a group that SQLite
  // sorts first. Combinations without a record do not appear.
  const auto sql = fmt::format("SELECT {0}, count(*) FROM {1} WHERE {2} GROUP BY {0} ORDER BY {0}", columns,
                               table.table, condition.text);
  return translatingErrors("Records of {} could not be counted", own.name, [&] {
    StatementUse use(s.store.statement(sql));
    bindCondition(*use, condition);
    std::vector<GroupCount> groups;
    while (use->executeStep()) {
      GroupCount group;
      for (std::size_t i = 0; i < properties.size(); ++i) {
        group.values.push_back(readValue(use->getColumn(static_cast<int>(i)), *properties[i]));
      }
      // The count follows the group columns: with two properties they are columns 0 and 1, and the
      // count is column 2.
      group.count = static_cast<std::size_t>(use->getColumn(static_cast<int>(properties.size())).getInt64());
      groups.push_back(std::move(group));
    }
    return groups;
  });
}

// An open transaction alone is not a change: a deletion that matched nothing opens one too.
bool ModelContext::hasChanges() const { return state_->inTransaction && state_->unsavedWrites > 0; }

// Gives the text last put for the kind, or nothing if its records were written since, because each
// write removes the stamp. Pending stamps and removals are seen as well.
std::optional<std::string> ModelContext::stampOf(const EntitySchema& entity) {
  auto& s = *state_;
  const auto& own = *s.store.table(entity).entity;
  return translatingErrors("The stamp of {} could not be read", own.name, [&]() -> std::optional<std::string> {
    StatementUse use(s.store.statement(readStampSql()));
    use->bind(1, stampKey(own.name));
    if (!use->executeStep()) return std::nullopt;
    return use->getColumn(0).getString();
  });
}

// To be called after the writes the stamp speaks for, as a later write to the kind removes it. It
// lies in the same transaction, so it is saved or discarded together with them.
void ModelContext::putStamp(const EntitySchema& entity, std::string_view text) {
  auto& s = *state_;
  const auto& own = *s.store.table(entity).entity;
  translatingErrors("The stamp of {} could not be written", own.name, [&] {
    s.ensureTransaction();
    StatementUse use(s.store.statement(putStampSql()));
    use->bind(1, stampKey(own.name));
    use->bind(2, std::string(text));
    use->exec();
    // Raises only the context's total, not an operation's count. A pending stamp therefore keeps
    // `rollbackOperation` from dropping the whole transaction.
    ++s.unsavedWrites;
    // The kind has a stamp again, so its next write must run the DELETE once more.
    s.unstamped.erase(own.name);
  });
}

std::uint64_t ModelContext::writesTo(const EntitySchema& entity) const {
  const auto found = state_->writes.find(entity.name);
  // After three writes and a rollback this is 4, not 0, so a caller who remembered 3 notices that
  // its results are out of date. Only a difference has meaning, not the number itself.
  return state_->discards + (found == state_->writes.end() ? 0 : found->second);
}

// Commits the pending changes. While saves are held it returns without doing so and without an
// error, leaving them pending for a later call.
void ModelContext::save() {
  auto& s = *state_;
  if (!s.inTransaction || s.saveHolds > 0) return;
  // The transaction stays open after this error: the changes can still be read, and only a
  // rollback discards them.
  if (!s.store.configuration.allowsSave && s.unsavedWrites > 0) {
    throw PersistenceError(Kind::readOnly, "The store does not allow saving.");
  }
  try {
    s.store.execute("COMMIT");
  } catch (const SQLite::Exception& error) {
    // Some failures end the transaction (the engine rolled it back); then nothing is pending.
    if (sqlite3_get_autocommit(s.store.database->getHandle()) != 0) s.forgetUnsaved();
    throw storageError(error, "The changes could not be saved");
  }
  s.inTransaction = false;
  s.unsavedWrites = 0;
  // What the captures hold now becomes the state a later rollback returns them to; capturing
  // itself goes on across saves.
  for (auto& [op, capture] : s.captures) capture.saved();
}

void ModelContext::holdSaves() { ++state_->saveHolds; }

// Ends one hold. A save skipped in the meantime is not made up for here; the caller has to save
// again.
void ModelContext::releaseSaves() {
  if (state_->saveHolds == 0) throw std::logic_error("releaseSaves called without a matching holdSaves");
  --state_->saveHolds;
}

void ModelContext::rollback() {
  auto& s = *state_;
  if (!s.inTransaction) return;
  translatingErrors("The changes could not be discarded", [&] { s.store.execute("ROLLBACK"); });
  // Only after the engine has really rolled back; if that throws, the bookkeeping still matches
  // the open transaction.
  s.forgetUnsaved();
}

void ModelContext::setOperationSource(OperationSource source) { state_->source = std::move(source); }

std::optional<OperationToken> ModelContext::currentOperation() const { return state_->current(); }

// Makes `op` the current operation for the scope's lifetime. The previous one is remembered, so
// scopes can nest, provided they end in reverse order.
ModelContext::OperationScope::OperationScope(ModelContext& context, OperationToken op)
    : context_(context), previous_(context.state_->scoped) {
  context_.state_->scoped = op;
}

ModelContext::OperationScope::~OperationScope() { context_.state_->scoped = previous_; }

// Beginning again for an operation already capturing keeps what it has gathered.
void ModelContext::beginCapture(OperationToken op) { state_->captures.try_emplace(op); }

bool ModelContext::isCapturing(OperationToken op) const { return state_->captures.contains(op); }

// A copy, so the capture can go on; an operation that is not capturing gives an empty set.
ChangeSet ModelContext::capturedChanges(OperationToken op) const {
  const auto found = state_->captures.find(op);
  return found == state_->captures.end() ? ChangeSet{} : found->second.changes;
}

ChangeSet ModelContext::endCapture(OperationToken op) {
  const auto found = state_->captures.find(op);
  if (found == state_->captures.end()) return {};
  auto changes = std::move(found->second.changes);
  state_->captures.erase(found);
  return changes;
}

// Undoes the changes as one step, all or none. Its writes take the usual path, so an operation
// capturing at the time records them and can be undone in turn.
void ModelContext::revert(const ChangeSet& changes) {
  auto& s = *state_;
  translatingErrors("The changes could not be reverted", [&] {
    s.atomically([&] {
      // Backwards, so that each step meets what the operation left. If it deleted a record and
      // then inserted another with the same id, the new one goes first and the old one finds its
      // id free.
      for (auto change = changes.changes.rbegin(); change != changes.changes.rend(); ++change) {
        const auto& table = s.tableNamed(change->entityName);
        switch (change->kind) {
          case RecordChange::Kind::inserted:
            s.writeDelete(table, change->primaryKey, s.selectByKey(table, change->primaryKey));
            break;
          case RecordChange::Kind::deleted:
            if (change->before) s.restore(table, change->primaryKey, *change->before);
            break;
          case RecordChange::Kind::changed:
            // From `after` back to `before`, so properties that others have changed since keep
            // their newer values.
            if (change->before && change->after) s.patch(table, change->primaryKey, *change->after, *change->before);
            break;
        }
      }
    });
  });
}

// The counterpart of `revert`: forwards through the entries, with insertion and deletion trading
// places and patches running from `before` to `after`.
void ModelContext::reapply(const ChangeSet& changes) {
  auto& s = *state_;
  translatingErrors("The changes could not be reapplied", [&] {
    s.atomically([&] {
      for (const auto& change : changes.changes) {
        const auto& table = s.tableNamed(change.entityName);
        switch (change.kind) {
          case RecordChange::Kind::inserted:
            if (change.after) s.restore(table, change.primaryKey, *change.after);
            break;
          case RecordChange::Kind::deleted:
            s.writeDelete(table, change.primaryKey, s.selectByKey(table, change.primaryKey));
            break;
          case RecordChange::Kind::changed:
            if (change.before && change.after) s.patch(table, change.primaryKey, *change.before, *change.after);
            break;
        }
      }
    });
  });
}

// Takes back one operation's changes and ends its capture, leaving the work of others in place.
// Does nothing for an operation that is not capturing.
void ModelContext::rollbackOperation(OperationToken op) {
  auto& s = *state_;
  const auto found = s.captures.find(op);
  if (found == s.captures.end()) return;
  Capture capture = std::move(found->second);
  s.captures.erase(found);
  // Everything pending is this operation's own and none of it was saved: discard the transaction.
  if (capture.savedNothing() && capture.unsavedWrites == s.unsavedWrites) {
    // With three pending writes in the context, all three from this operation, one ROLLBACK does
    // it. With a fourth from elsewhere, or with changes already saved, the changes are reverted
    // singly below.
    rollback();
    return;
  }
  s.suppressCapture = true;
  try {
    revert(capture.changes);
  } catch (...) {
    s.suppressCapture = false;
    // `atomically` has undone the partial work, so the capture goes back as it was and the caller
    // can try again.
    s.captures.emplace(op, std::move(capture));
    throw;
  }
  // The reverting writes are now pending like any others and reach the file only with the next
  // save.
  s.suppressCapture = false;
}

}  // namespace Platform
