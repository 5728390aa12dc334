#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Persistence/ChangeSet.hpp"
#include "platform/Persistence/FetchDescriptor.hpp"
#include "platform/Persistence/ModelContainer.hpp"
#include "platform/Persistence/OperationToken.hpp"
#include "platform/Persistence/PersistentModel.hpp"
#include "platform/Persistence/RowReader.hpp"

namespace Platform {

// One stored record as the engine hands it out.
struct StoredRecord {
  PersistentIdentifier identity;
  RecordValues values;
};

// How many records share each combination of values of some properties.
struct GroupCount {
  std::vector<PropertyValue> values;  // in the order of `groupBy`
  std::size_t count = 0;
};

// The unit of work on a container. Inserts, changes and deletions are pending until `save`, which
// writes all of them in one transaction (all or nothing); `rollback` discards them. Fetches see the
// pending state. Records are values: fetch, change the copy, hand it back with `change`.
//
//   Platform::ModelContext context(container);
//   SDTaskDo task = SDTaskDo::initFromTaskDo(value);
//   context.insert(task);                  // task.persistentModelID now names its row
//   auto open = context.fetch(Platform::FetchDescriptor<SDTaskDo>(
//       Platform::Property("done") == false, {{"index", Platform::SortOrder::forward}}));
//   open.front().title = "Renamed";
//   context.change(open.front());
//   context.save();
//
// Inserting a record whose `id` is already held by a record of its kind (stored or pending) adds
// no second record: that record takes the inserted values, and the inserted object takes its
// identity. Giving a record, through `change`, an id another record holds throws duplicateID.
//
// Change capture, per operation (one undo step): between beginCapture(op) and endCapture(op), every
// insert, change and deletion made while `op` is the current operation is recorded for it as a net
// ChangeSet. The current operation is the innermost OperationScope, else what the operation source
// (set by the store's owner, e.g. from the running task's context) answers; changes made with no
// current operation, or for an operation that is not capturing, are never captured.
// revert(set)/reapply(set) write a set's before/after values back as new pending changes; of a
// changed record they restore only the properties the set changed that still hold the value the set
// left (another operation's later change of the same property stays). rollbackOperation(op) reverts
// everything captured for `op` and ends its capture, leaving other operations' pending changes in
// place.
//
// Not thread-safe: one strand (the store actor) uses a context. Destroying it discards what is
// pending.
class ModelContext {
 public:
  explicit ModelContext(const ModelContainer& container);  // throws contextInUse
  ~ModelContext();
  ModelContext(const ModelContext&) = delete;
  ModelContext& operator=(const ModelContext&) = delete;

  const ModelContainer& container() const { return container_; }

  template <PersistentModel T>
  void insert(T& model) {
    model.persistentModelID = insertValues(T::entitySchema(), model.persistentValues());
  }
  // Writes the record's current values over its stored ones. Throws notInContext for a record that
  // belongs to no store (or another), recordNotFound when it was deleted.
  template <PersistentModel T>
  void change(const T& model) {
    changeValues(T::entitySchema(), model.persistentModelID, model.persistentValues());
  }
  // As change, for a record read in the current turn and not written since, with the values it was
  // read with (its persistentValues() before the caller changed it): the row is not read again to
  // learn which properties change, and only those are written.
  template <PersistentModel T>
  void change(const T& model, RecordValues stored) {
    changeValues(T::entitySchema(), model.persistentModelID, model.persistentValues(), std::move(stored));
  }
  // Deletes the record; nothing when it is already gone. Throws notInContext as `change` does.
  template <PersistentModel T>
  void remove(const T& model) {
    removeRecord(T::entitySchema(), model.persistentModelID);
  }
  // Deletes every record of the kind that matches; returns how many.
  template <PersistentModel T>
  std::size_t removeAll(const Predicate& predicate = {}) {
    return removeWhere(T::entitySchema(), predicate);
  }

  template <PersistentModel T>
  std::vector<T> fetch(const FetchDescriptor<T>& descriptor = {}) {
    if constexpr (ReadsStoredRows<T>) {
      return fetchConverted(descriptor, [](T&& record) -> T&& { return std::move(record); });
    }
    auto records = fetchValues(T::entitySchema(), descriptor);
    std::vector<T> models;
    models.reserve(records.size());
    for (auto& record : records) {
      models.push_back(T::fromPersistentValues(record.values));
      models.back().persistentModelID = record.identity;
    }
    return models;
  }
  // The matching records, each made into `convert(T&&)`'s value as soon as it is read, so that no
  // list of the records themselves is built: a whole table read this way touches half the fresh
  // memory. In the order fetch gives.
  template <PersistentModel T, class Convert>
    requires ReadsStoredRows<T>
  auto fetchConverted(const FetchDescriptor<T>& descriptor, Convert convert)
      -> std::vector<std::remove_cvref_t<std::invoke_result_t<Convert&, T&&>>> {
    std::vector<std::remove_cvref_t<std::invoke_result_t<Convert&, T&&>>> values;
    // A read of a whole table (the start-up reads) is sized once: grown record by record, it
    // would move every record several times over and touch fresh memory at each growth. A
    // filtered read finds few records and is not worth the count.
    if (descriptor.predicate.isAlwaysTrue()) values.reserve(countValues(T::entitySchema(), descriptor));
    fetchRows(T::entitySchema(), descriptor, [&](RowReader& row, const PersistentIdentifier& identity) {
      T record = T::fromStoredRow(row);
      row.finish();
      record.persistentModelID = identity;
      values.push_back(convert(std::move(record)));
    });
    return values;
  }
  template <PersistentModel T>
  std::size_t fetchCount(const FetchDescriptor<T>& descriptor = {}) {
    return countValues(T::entitySchema(), descriptor);
  }
  // The greatest value of `property` among the matching records (pending changes included), read
  // through an index where one leads with the tested properties and then this one; nothing when
  // no matching record has a value. Sort, limit and offset of the descriptor are ignored. Lists
  // and maps have no order and throw invalidRequest.
  template <PersistentModel T>
  std::optional<PropertyValue> fetchGreatest(const FetchDescriptor<T>& descriptor, std::string_view property) {
    return greatestValue(T::entitySchema(), descriptor, property);
  }
  // Counts the matching records per distinct combination of the `groupBy` properties (pending
  // changes included), ordered by those values. Sort, limit and offset of the descriptor are ignored.
  template <PersistentModel T>
  std::vector<GroupCount> fetchGroupCounts(const FetchDescriptor<T>& descriptor, const std::vector<std::string>& groupBy) {
    return groupCounts(T::entitySchema(), descriptor, groupBy);
  }
  // The record with this identity as it stands now (pending changes included), or nothing.
  template <PersistentModel T>
  std::optional<T> model(const PersistentIdentifier& identity) {
    if constexpr (ReadsStoredRows<T>) {
      std::optional<T> found;
      rowFor(T::entitySchema(), identity, [&](RowReader& row, const PersistentIdentifier& stored) {
        found.emplace(T::fromStoredRow(row));
        row.finish();
        found->persistentModelID = stored;
      });
      return found;
    }
    auto values = valuesFor(T::entitySchema(), identity);
    if (!values) return std::nullopt;
    T found = T::fromPersistentValues(*values);
    found.persistentModelID = identity;
    return found;
  }

  bool hasChanges() const;
  // Grows with every write the context makes to records of the kind, saved or not, and with every
  // discard of pending writes: while it stays the same, what a read of the kind gave earlier is
  // what it would give now.
  template <PersistentModel T>
  std::uint64_t writeCount() const {
    return writesTo(T::entitySchema());
  }
  std::uint64_t writesTo(const EntitySchema& entity) const;
  // A text kept in the store file for a record kind until the next write to a record of that kind
  // by any context: that write removes it in its own transaction (a rollback brings it back with
  // the records). So a stamp read back says the kind's records are as they were when it was put;
  // for work on them that need not be done again while they stay so. Put with the pending changes
  // (saved or discarded with them); `stampOf` reads what the store holds now, pending changes
  // included.
  template <PersistentModel T>
  void putStamp(std::string_view text) {
    putStamp(T::entitySchema(), text);
  }
  template <PersistentModel T>
  std::optional<std::string> stampOf() {
    return stampOf(T::entitySchema());
  }
  void putStamp(const EntitySchema& entity, std::string_view text);
  std::optional<std::string> stampOf(const EntitySchema& entity);
  // Writes every pending change in one transaction. On failure throws; the pending changes stay
  // pending unless the engine itself had to abandon the transaction (hasChanges() then says false).
  void save();
  void rollback();

  // While held (holds nest), save() writes nothing and the changes stay pending, so that a batch
  // of operations that each save reaches the file as one transaction, at the first save after the
  // last release, or not at all.
  void holdSaves();
  void releaseSaves();  // throws std::logic_error without a matching hold

  // Change capture.
  using OperationSource = std::function<std::optional<OperationToken>()>;
  void setOperationSource(OperationSource source);
  std::optional<OperationToken> currentOperation() const;

  // Makes `op` the current operation for a synchronous stretch. Never keep one across a co_await.
  class OperationScope {
   public:
    OperationScope(ModelContext& context, OperationToken op);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

   private:
    ModelContext& context_;
    std::optional<OperationToken> previous_;
  };

  void beginCapture(OperationToken op);  // a second begin for the same op keeps what it has
  bool isCapturing(OperationToken op) const;
  ChangeSet capturedChanges(OperationToken op) const;  // empty when not capturing
  ChangeSet endCapture(OperationToken op);              // empty when not capturing
  void rollbackOperation(OperationToken op);
  void revert(const ChangeSet& changes);
  void reapply(const ChangeSet& changes);

  // The untyped forms the templates call.
  PersistentIdentifier insertValues(const EntitySchema& entity, RecordValues values);
  // `stored`: the values the record was read with in this turn; none, and the row is read again
  // where the changed properties must be known.
  void changeValues(const EntitySchema& entity, const PersistentIdentifier& identity, RecordValues values,
                    std::optional<RecordValues> stored = std::nullopt);
  void removeRecord(const EntitySchema& entity, const PersistentIdentifier& identity);
  std::size_t removeWhere(const EntitySchema& entity, const Predicate& predicate);
  std::vector<StoredRecord> fetchValues(const EntitySchema& entity, const FetchRequest& request);
  // The same rows handed to `each` one by one, as columns to read, with their identities.
  using RowVisitor = std::function<void(RowReader&, const PersistentIdentifier&)>;
  void fetchRows(const EntitySchema& entity, const FetchRequest& request, const RowVisitor& each);
  // The row of this identity, when there is one; false otherwise.
  bool rowFor(const EntitySchema& entity, const PersistentIdentifier& identity, const RowVisitor& each);
  std::size_t countValues(const EntitySchema& entity, const FetchRequest& request);
  std::optional<RecordValues> valuesFor(const EntitySchema& entity, const PersistentIdentifier& identity);
  std::optional<PropertyValue> greatestValue(const EntitySchema& entity, const FetchRequest& request,
                                             std::string_view property);
  std::vector<GroupCount> groupCounts(const EntitySchema& entity, const FetchRequest& request,
                                      const std::vector<std::string>& groupBy);

 private:
  struct State;
  ModelContainer container_;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
