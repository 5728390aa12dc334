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
#include <unordered_map>
#include <utility>
#include <vector>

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
// thousands of records costs a pointer copy; the first change to a shared storage copies it (and
// later changes to that copy happen in place). Comparing two arrays that share storage is
// immediate. Like any value, one array object must not be changed while another thread uses that
// same object; distinct copies may be read and changed from different threads freely.
template <class T>
class IdentifiedArray {
 public:
  using value_type = T;
  using ID = std::remove_cvref_t<decltype(std::declval<const T&>().id)>;
  using const_iterator = typename std::vector<T>::const_iterator;
  using size_type = std::size_t;

  IdentifiedArray() = default;

  // Builds from a list; of several records with the same id only the first is kept.
  explicit IdentifiedArray(std::vector<T> elements) {
    if (elements.empty()) return;
    auto storage = std::make_unique<Storage>();
    storage->positions.reserve(elements.size());
    storage->elements.reserve(elements.size());
    for (auto& element : elements) {
      if (storage->positions.try_emplace(element.id, storage->elements.size()).second) {
        storage->elements.push_back(std::move(element));
      }
    }
    storage->revision = detail::nextIdentifiedRevision();
    storage_ = storage.release();
  }
  IdentifiedArray(std::initializer_list<T> elements) : IdentifiedArray(std::vector<T>(elements)) {}

  IdentifiedArray(const IdentifiedArray& other) : storage_(other.storage_) {
    if constexpr (MayHoldShared<T>::value) {
      // A snapshot copies the elements themselves, so the handles inside them detach too.
      if (storage_ != nullptr && SnapshotScope::current() != nullptr) {
        storage_ = other.storage_->clone().release();
        return;
      }
    }
    retain();
  }
  IdentifiedArray(IdentifiedArray&& other) noexcept : storage_(std::exchange(other.storage_, nullptr)) {}
  IdentifiedArray& operator=(const IdentifiedArray& other) {
    if (this != &other) {
      IdentifiedArray copy(other);
      swap(copy);
    }
    return *this;
  }
  IdentifiedArray& operator=(IdentifiedArray&& other) noexcept {
    if (this != &other) {
      release();
      storage_ = std::exchange(other.storage_, nullptr);
    }
    return *this;
  }
  ~IdentifiedArray() { release(); }

  void swap(IdentifiedArray& other) noexcept { std::swap(storage_, other.storage_); }

  // Reading.
  size_type size() const { return storage_ ? storage_->elements.size() : 0; }
  bool empty() const { return size() == 0; }
  const std::vector<T>& elements() const { return storage_ ? storage_->elements : emptyElements(); }
  const_iterator begin() const { return elements().begin(); }
  const_iterator end() const { return elements().end(); }
  const T& operator[](size_type index) const { return elements()[index]; }
  const T& at(size_type index) const { return elements().at(index); }

  std::optional<size_type> indexOf(const ID& id) const {
    if (!storage_) return std::nullopt;
    const auto found = storage_->positions.find(id);
    if (found == storage_->positions.end()) return std::nullopt;
    return found->second;
  }
  bool contains(const ID& id) const { return indexOf(id).has_value(); }
  // The record with this id, or null.
  const T* find(const ID& id) const {
    const auto index = indexOf(id);
    return index ? &storage_->elements[*index] : nullptr;
  }
  std::vector<ID> ids() const {
    std::vector<ID> out;
    out.reserve(size());
    for (const auto& element : elements()) out.push_back(element.id);
    return out;
  }

  // Changing. Pointers and references into the array are valid until its next change.

  // The record with this id to change in place, or null. Its id must not be changed through it.
  T* findMutable(const ID& id) {
    const auto index = indexOf(id);
    if (!index) return nullptr;
    makeUnique();
    return &storage_->elements[*index];
  }
  T& mutableAt(size_type index) {
    if (index >= size()) throw std::out_of_range("IdentifiedArray::mutableAt");
    makeUnique();
    return storage_->elements[index];
  }

  // Appends unless a record with the same id is present; returns whether it was appended.
  bool append(T element) { return insert(std::move(element), size()); }

  // Inserts at `index` (clamped to the end) unless the id is present; returns whether it was.
  bool insert(T element, size_type index) {
    if (contains(element.id)) return false;
    makeUnique();
    auto& storage = *storage_;
    index = std::min(index, storage.elements.size());
    storage.elements.insert(storage.elements.begin() + static_cast<std::ptrdiff_t>(index),
                            std::move(element));
    storage.positions.emplace(storage.elements[index].id, index);
    renumberFrom(index + 1);
    return true;
  }

  // Replaces the record with the same id where it stands, or appends it when there is none.
  // Returns whether it was appended. Replacing a record by an equal one changes nothing.
  bool upsert(T element) {
    if (const auto index = indexOf(element.id)) {
      if constexpr (std::equality_comparable<T>) {
        if (storage_->elements[*index] == element) return false;
      }
      makeUnique();
      storage_->elements[*index] = std::move(element);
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
    makeUnique();
    auto& storage = *storage_;
    T removed = std::move(storage.elements[index]);
    storage.positions.erase(removed.id);
    storage.elements.erase(storage.elements.begin() + static_cast<std::ptrdiff_t>(index));
    renumberFrom(index);
    return removed;
  }
  // Removes every record for which `predicate` holds; returns how many.
  template <class Predicate>
  size_type removeIf(Predicate predicate) {
    const auto hit = std::find_if(begin(), end(), std::ref(predicate));
    if (hit == end()) return 0;
    const auto first = static_cast<size_type>(hit - begin());
    makeUnique();
    auto& storage = *storage_;
    const auto kept = std::remove_if(storage.elements.begin() + static_cast<std::ptrdiff_t>(first),
                                     storage.elements.end(), std::ref(predicate));
    const auto removed = static_cast<size_type>(storage.elements.end() - kept);
    storage.elements.erase(kept, storage.elements.end());
    storage.positions.clear();
    renumberFrom(0);
    return removed;
  }
  void removeAll() { release(); }

  // A number that changes with every change of the contents and never repeats; 0 when empty and
  // never filled.
  std::uint64_t revision() const { return storage_ ? storage_->revision : 0; }
  // Whether both arrays share one storage (copies that neither side has changed since).
  bool sharesStorageWith(const IdentifiedArray& other) const {
    return storage_ != nullptr && storage_ == other.storage_;
  }

  friend bool operator==(const IdentifiedArray& a, const IdentifiedArray& b)
    requires std::equality_comparable<T>
  {
    if (a.storage_ == b.storage_) return true;
    return a.elements() == b.elements();
  }

 private:
  // The storage counts its holders itself: a holder that finds itself the only one must also see
  // every earlier holder's reads finished before it writes, which an acquire load of the count
  // gives (a shared_ptr's use_count is a relaxed read and does not).
  struct Storage {
    std::atomic<std::size_t> holders{1};
    std::uint64_t revision = 0;
    std::vector<T> elements;
    std::unordered_map<ID, size_type> positions;

    std::unique_ptr<Storage> clone() const {
      auto copy = std::make_unique<Storage>();
      copy->revision = revision;
      copy->elements = elements;
      copy->positions = positions;
      return copy;
    }
  };

  static const std::vector<T>& emptyElements() {
    static const std::vector<T> none;
    return none;
  }

  void retain() {
    if (storage_) storage_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  void release() {
    if (storage_ && storage_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::unique_ptr<Storage> last(storage_);  // the last holder frees it
    }
    storage_ = nullptr;
  }

  // Makes this array the only holder of its storage and stamps the change that follows.
  void makeUnique() {
    if (storage_ == nullptr) {
      storage_ = std::make_unique<Storage>().release();
    } else if (storage_->holders.load(std::memory_order_acquire) != 1) {
      Storage* copy = storage_->clone().release();
      release();
      storage_ = copy;
    }
    storage_->revision = detail::nextIdentifiedRevision();
  }

  void renumberFrom(size_type index) {
    auto& storage = *storage_;
    for (size_type i = index; i < storage.elements.size(); ++i) {
      storage.positions[storage.elements[i].id] = i;
    }
  }

  Storage* storage_ = nullptr;
};

}  // namespace Platform
