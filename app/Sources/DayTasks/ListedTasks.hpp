#pragma once

// The tasks of one list of a day's sections, in the list's order. The list refers to the records
// of the task collection it was picked from and holds a copy of that collection, a handle on its
// storage: a holder changes a node of it in place only while nobody else holds the node, so the
// records stay where they are and as they are for as long as the list lives, whatever later
// versions of the collection do. Making a list copies no task and builds no id index, and a copy
// of a list is one handle. Two lists are equal when they hold equal tasks in the same order.

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

class ListedTasks {
 public:
  using Records = std::vector<const ZelCore::TaskDo*>;
  using value_type = ZelCore::TaskDo;
  using size_type = std::size_t;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = ZelCore::TaskDo;
    using difference_type = std::ptrdiff_t;
    using pointer = const ZelCore::TaskDo*;
    using reference = const ZelCore::TaskDo&;

    const_iterator() = default;
    explicit const_iterator(const ZelCore::TaskDo* const* at) : at_(at) {}

    reference operator*() const { return **at_; }
    pointer operator->() const { return *at_; }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) {
      at_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      at_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    const ZelCore::TaskDo* const* at_ = nullptr;
  };

  ListedTasks() = default;
  // `records` point at distinct records of `collection`, in the list's order.
  ListedTasks(Platform::IdentifiedArray<ZelCore::TaskDo> collection, Records records);

  size_type size() const { return held_ ? held_->records.size() : 0; }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return const_iterator(records().data()); }
  const_iterator end() const { return const_iterator(records().data() + size()); }
  const ZelCore::TaskDo& operator[](size_type index) const { return *records()[index]; }

  // Reads the list through: for a few questions about a list, not for every task of a collection.
  bool contains(const std::string& id) const;
  std::vector<std::string> ids() const;
  // Copies of the tasks, in order.
  std::vector<ZelCore::TaskDo> elements() const;

  // The records the list refers to, in order; they lie in the storage of the collection it holds.
  std::span<const ZelCore::TaskDo* const> records() const {
    if (!held_) return {};
    return held_->records;
  }

  friend bool operator==(const ListedTasks& a, const ListedTasks& b);

 private:
  struct Held {
    Platform::IdentifiedArray<ZelCore::TaskDo> collection;
    Records records;
  };
  std::shared_ptr<const Held> held_;
};

}  // namespace Vorna
