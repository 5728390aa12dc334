#pragma once

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Shared/PersistentIndex.hpp"
#include "platform/Shared/PersistentSequence.hpp"
#include "platform/Shared/SnapshotScope.hpp"

namespace Platform {

template <class T>
class IdentifiedArray;

template <class T>
struct MayHoldShared<IdentifiedArray<T>> : MayHoldShared<T> {};

namespace detail {
// Every change to an identified array's contents takes a number never used before, so whether a
// value changed can be told by comparing two numbers rather than every element.
inline std::uint64_t nextIdentifiedRevision() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace detail

// An ordered collection of records with unique ids (each record's member `id`), with lookup by id.
//
// Copies share one storage until one of them changes, so copying a state that holds tens of
// thousands of records costs a pointer copy. The storage is a tree of small nodes (the records in
// order, and the id index beside them): a change copies only the few nodes on its path that
// another copy still shares and changes the rest in place, so one record written while a reader
// holds the previous array costs O(log n), not a copy of the whole array. Appending, replacing and
// removing the last record stay O(log n); inserting or removing before the end logs the move of
// the later positions in the index and brings the whole index up to date once every few dozen
// such moves (O(n) then, a small amortised share of it per move). Comparing two arrays that
// share storage is immediate.
// Like any value, one array object must not be changed while another thread uses that same
// object; distinct copies may be read and changed from different threads freely.
template <class T>
class IdentifiedArray {
  using Sequence = detail::PersistentSequence<T>;

 public:
  using value_type = T;
  using ID = std::remove_cvref_t<decltype(std::declval<const T&>().id)>;
  using const_iterator = typename Sequence::const_iterator;
  using size_type = std::size_t;

  IdentifiedArray() = default;

  // Builds from a list; of several records with the same id only the first is kept.
  explicit IdentifiedArray(std::vector<T> elements) {
    if (elements.empty()) return;
    // The repeats are dropped in place, the records after them moved up, so the list is moved into
    // the storage once: a second list as large would be fresh memory to touch (a whole store read
    // at start-up spends most of its time there), and most lists repeat no id at all.
    size_type kept = 0;
    for (size_type i = 0; i < elements.size(); ++i) {
      if (index_.find(elements[i].id)) continue;
      if (kept != i) elements[kept] = std::move(elements[i]);
      index_.set(elements[kept].id, kept);
      ++kept;
    }
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(kept), elements.end());
    sequence_ = Sequence::build(std::move(elements));
    revision_ = detail::nextIdentifiedRevision();
  }
  IdentifiedArray(std::initializer_list<T> elements) : IdentifiedArray(std::vector<T>(elements)) {}

  // Copies of the records `records` points at, in that order, each copied once straight into its
  // place and the id index made in one pass. The ids must be distinct: records of one array, say.
  static IdentifiedArray copiesOfDistinct(const std::vector<const T*>& records) {
    IdentifiedArray made;
    if (records.empty()) return made;
    made.sequence_ = Sequence::generate(records.size(), [&records](size_type i) -> const T& { return *records[i]; });
    made.index_ = detail::PersistentIndex<ID>::ofDistinct(records.size(), [&records](size_type i) -> const ID& {
      return records[i]->id;
    });
    made.revision_ = detail::nextIdentifiedRevision();
    return made;
  }

  IdentifiedArray(const IdentifiedArray& other)
      : sequence_(other.sequence_), index_(other.index_), revision_(other.revision_) {
    if constexpr (MayHoldShared<T>::value) {
      // A snapshot copies the elements themselves, so the handles inside them detach too.
      if (!other.empty() && SnapshotScope::current() != nullptr) {
        sequence_ = Sequence::copyOf(other.sequence_);
      }
    }
  }
  IdentifiedArray(IdentifiedArray&& other) noexcept
      : sequence_(std::exchange(other.sequence_, {})),
        index_(std::exchange(other.index_, {})),
        revision_(std::exchange(other.revision_, 0)) {}
  IdentifiedArray& operator=(const IdentifiedArray& other) {
    if (this != &other) {
      IdentifiedArray copy(other);
      swap(copy);
    }
    return *this;
  }
  IdentifiedArray& operator=(IdentifiedArray&& other) noexcept {
    if (this != &other) {
      IdentifiedArray taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  ~IdentifiedArray() = default;

  void swap(IdentifiedArray& other) noexcept {
    std::swap(sequence_, other.sequence_);
    std::swap(index_, other.index_);
    std::swap(revision_, other.revision_);
  }

  // Reading.
  size_type size() const { return sequence_.size(); }
  bool empty() const { return size() == 0; }
  // A copy of the records, in order.
  std::vector<T> elements() const { return std::vector<T>(begin(), end()); }
  const_iterator begin() const { return sequence_.begin(); }
  const_iterator end() const { return sequence_.end(); }
  const T& operator[](size_type index) const { return sequence_.at(index); }
  const T& at(size_type index) const {
    if (index >= size()) throw std::out_of_range("IdentifiedArray::at");
    return sequence_.at(index);
  }

  std::optional<size_type> indexOf(const ID& id) const { return index_.find(id); }
  bool contains(const ID& id) const { return indexOf(id).has_value(); }
  // The record with this id, or null.
  const T* find(const ID& id) const {
    const auto index = indexOf(id);
    return index ? &sequence_.at(*index) : nullptr;
  }
  std::vector<ID> ids() const {
    std::vector<ID> out;
    out.reserve(size());
    for (const auto& element : *this) out.push_back(element.id);
    return out;
  }

  // Changing. Pointers and references into the array are valid until its next change.

  // The record with this id to change in place, or null. Its id must not be changed through it.
  T* findMutable(const ID& id) {
    const auto index = indexOf(id);
    if (!index) return nullptr;
    changed();
    return &sequence_.mutableAt(*index);
  }
  T& mutableAt(size_type index) {
    if (index >= size()) throw std::out_of_range("IdentifiedArray::mutableAt");
    changed();
    return sequence_.mutableAt(index);
  }

  // Appends unless a record with the same id is present; returns whether it was appended.
  bool append(T element) { return insert(std::move(element), size()); }

  // Inserts at `index` (clamped to the end) unless the id is present; returns whether it was.
  bool insert(T element, size_type index) {
    if (contains(element.id)) return false;
    changed();
    index = std::min(index, size());
    if (index < size()) index_.shiftFrom(index, 1);
    index_.set(element.id, index);
    sequence_.insert(index, std::move(element));
    return true;
  }

  // Replaces the record with the same id where it stands, or appends it when there is none.
  // Returns whether it was appended. Replacing a record by an equal one changes nothing.
  bool upsert(T element) {
    if (const auto index = indexOf(element.id)) {
      if constexpr (std::equality_comparable<T>) {
        if (sequence_.at(*index) == element) return false;
      }
      changed();
      sequence_.mutableAt(*index) = std::move(element);
      return false;
    }
    return append(std::move(element));
  }

  // Removes the record with this id and returns it; nothing when there was none.
  std::optional<T> remove(const ID& id) {
    const auto index = indexOf(id);
    if (!index) return std::nullopt;
    return removeAt(*index);
  }
  T removeAt(size_type index) {
    if (index >= size()) throw std::out_of_range("IdentifiedArray::removeAt");
    changed();
    T removed = sequence_.erase(index);
    index_.erase(removed.id);
    if (index < size()) index_.shiftFrom(index + 1, -1);
    return removed;
  }
  // Removes every record for which `predicate` holds; returns how many.
  template <class Predicate>
  size_type removeIf(Predicate predicate) {
    const auto hit = std::find_if(begin(), end(), std::ref(predicate));
    if (hit == end()) return 0;
    changed();
    auto elements = sequence_.takeAll();
    const auto kept = std::remove_if(elements.begin(), elements.end(), std::ref(predicate));
    const auto removed = static_cast<size_type>(elements.end() - kept);
    elements.erase(kept, elements.end());
    index_.clear();
    for (size_type i = 0; i < elements.size(); ++i) index_.set(elements[i].id, i);
    sequence_ = Sequence::build(std::move(elements));
    return removed;
  }
  void removeAll() {
    sequence_.clear();
    index_.clear();
    revision_ = 0;
  }

  // A number that changes with every change of the contents and never repeats; 0 when empty and
  // never filled.
  std::uint64_t revision() const { return revision_; }
  // Whether both arrays share one storage (copies that neither side has changed since).
  bool sharesStorageWith(const IdentifiedArray& other) const { return sequence_.sharesRootWith(other.sequence_); }

  // What differs from `older`, an earlier copy of this array that was held since (or any other
  // array): the records of either side outside the storage both still share, each side in its
  // order. Every record added, changed or removed since is among them, beside a few unchanged
  // neighbours, and the records left out keep their order relative to each other. Costs the
  // changed places rather than the size; nothing once more than `limit` of the storage's nodes
  // on one level differ, each holding one record or more (a snapshot's copy shares nothing, for
  // instance). The pointers are valid while both arrays are unchanged.
  struct Difference {
    std::vector<const T*> older;
    std::vector<const T*> newer;
  };
  std::optional<Difference> differenceFrom(const IdentifiedArray& older, size_type limit) const {
    Difference difference;
    if (!sequence_.unsharedElements(older.sequence_, limit, difference.older, difference.newer)) return std::nullopt;
    return difference;
  }

  friend bool operator==(const IdentifiedArray& a, const IdentifiedArray& b)
    requires std::equality_comparable<T>
  {
    // Arrays on one storage (or both without any) are equal without a look. Not the revision: a
    // snapshot's copy keeps it, yet its elements are separate copies that may be changed apart.
    if (a.sequence_.sharesRootWith(b.sequence_) || (a.empty() && b.empty())) return true;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // Stamps the change about to be made.
  void changed() { revision_ = detail::nextIdentifiedRevision(); }

  Sequence sequence_;
  detail::PersistentIndex<ID> index_;
  std::uint64_t revision_ = 0;
};

}  // namespace Platform
