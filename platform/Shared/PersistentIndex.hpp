#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Shared/SharedNode.hpp"

namespace Platform::detail {

// A map from keys to positions kept as a hash trie of small shared nodes: each level of branches
// takes four more bits of the key's hash, and the keys end in small buckets. A copy shares the
// root; setting or erasing one key copies only the shared nodes on that key's path.
//
// An insertion or removal before the end moves every later position. Rather than rewriting (and,
// under sharing, copying) every entry each time, the index keeps the last few such moves in a
// short log: an entry holds its position as it was when the log had `stamp` moves, and a lookup
// applies the moves logged since. When the log is full every entry is brought up to date in one
// pass, so a move costs O(n / maxShifts) amortised instead of O(n).
template <class K>
class PersistentIndex {
 public:
  using size_type = std::size_t;

 private:
  static constexpr unsigned bitsPerLevel = 4;
  static constexpr std::size_t fanOut = std::size_t{1} << bitsPerLevel;
  static constexpr unsigned levels = 64 / bitsPerLevel;  // past the last, keys share every bit
  static constexpr std::size_t bucketCapacity = 8;
  static constexpr std::size_t maxShifts = 64;

  // Positions at or after `from` moved by `by`.
  struct Shift {
    size_type from;
    std::ptrdiff_t by;
  };
  using ShiftLog = std::vector<Shift>;

  struct Entry {
    std::uint64_t hash;
    K key;
    size_type position;  // as of the first `stamp` moves of the log
    std::size_t stamp;
  };

  struct Node {
    std::atomic<std::size_t> holders{1};
    bool branch = false;
    std::vector<Entry> entries;                 // a bucket's keys
    std::array<SharedNode<Node>, fanOut> kids;  // a branch's children (some empty), kept inline

    Node() = default;
    Node(const Node& other) : branch(other.branch), entries(other.entries), kids(other.kids) {}
    Node& operator=(const Node&) = delete;
  };
  using Ref = SharedNode<Node>;

 public:
  std::optional<size_type> find(const K& key) const {
    const auto hash = hashOf(key);
    const Node* node = root_.get();
    for (unsigned level = 0; node != nullptr; ++level) {
      if (node->branch) {
        node = node->kids[slot(hash, level)].get();
        continue;
      }
      for (const auto& entry : node->entries) {
        if (entry.hash == hash && entry.key == key) return current(entry);
      }
      return std::nullopt;
    }
    return std::nullopt;
  }

  // The index of `count` distinct keys, `keyAt(i)` at position i, made in one pass: the keys are
  // ordered by the slots they take level by level and each node is made once, full, with no
  // bucket split on the way. The same lookups as setting each key in turn.
  template <class KeyAt>
  static PersistentIndex ofDistinct(size_type count, KeyAt keyAt) {
    PersistentIndex index;
    if (count == 0) return index;
    struct Placed {
      std::uint64_t order;  // the hash's slots, the first level's in the highest bits
      std::uint64_t hash;
      size_type position;
    };
    std::vector<Placed> placed;
    placed.reserve(count);
    for (size_type i = 0; i < count; ++i) {
      const auto hash = hashOf(keyAt(i));
      std::uint64_t order = 0;
      for (unsigned level = 0; level < levels; ++level) order = (order << bitsPerLevel) | slot(hash, level);
      placed.push_back(Placed{order, hash, i});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.order < b.order; });
    const auto make = [&](const auto& self, std::size_t begin, std::size_t end, unsigned level) -> Ref {
      Ref ref = Ref::make();
      Node& node = ref.mutate();
      // A bucket holds what `set` leaves in one: at most bucketCapacity keys above the last level.
      if (end - begin <= bucketCapacity || level >= levels) {
        node.entries.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
          node.entries.push_back(Entry{placed[i].hash, keyAt(placed[i].position), placed[i].position, 0});
        }
        return ref;
      }
      node.branch = true;
      for (std::size_t from = begin; from < end;) {
        const std::size_t kid = slot(placed[from].hash, level);
        std::size_t to = from + 1;
        while (to < end && slot(placed[to].hash, level) == kid) ++to;
        node.kids[kid] = self(self, from, to, level + 1);
        from = to;
      }
      return ref;
    };
    index.root_ = make(make, 0, placed.size(), 0);
    return index;
  }

  // Sets the key's position, adding the key when it is new.
  void set(const K& key, size_type position) {
    const auto hash = hashOf(key);
    Ref* ref = &root_;
    for (unsigned level = 0;; ++level) {
      if (!*ref) *ref = Ref::make();
      Node& node = ref->mutate();
      if (node.branch) {
        ref = &node.kids[slot(hash, level)];
        continue;
      }
      for (auto& entry : node.entries) {
        if (entry.hash == hash && entry.key == key) {
          entry.position = position;
          entry.stamp = logged();
          return;
        }
      }
      node.entries.push_back(Entry{hash, key, position, logged()});
      if (node.entries.size() > bucketCapacity && level < levels) split(node, level);
      return;
    }
  }

  void erase(const K& key) {
    if (!find(key)) return;  // no copy for a key that is not there
    const auto hash = hashOf(key);
    Ref* ref = &root_;
    for (unsigned level = 0;; ++level) {
      Node& node = ref->mutate();
      if (node.branch) {
        ref = &node.kids[slot(hash, level)];
        continue;
      }
      std::erase_if(node.entries, [&](const Entry& entry) { return entry.hash == hash && entry.key == key; });
      return;
    }
  }

  // Moves every position at or after `from` by `shift`: after an insertion or removal before the
  // end. Logged; every maxShifts-th one brings every entry up to date, copying what is shared.
  void shiftFrom(size_type from, std::ptrdiff_t shift) {
    if (!root_) return;
    // The log itself is never changed once made, so copies may share it across threads.
    auto log = std::make_shared<ShiftLog>();
    log->reserve(logged() + 1);
    if (shifts_) log->assign(shifts_->begin(), shifts_->end());
    log->push_back(Shift{from, shift});
    shifts_ = std::move(log);
    if (shifts_->size() >= maxShifts) {
      settle(root_, *shifts_);
      shifts_.reset();
    }
  }

  void clear() {
    root_.reset();
    shifts_.reset();
  }

 private:
  static std::uint64_t hashOf(const K& key) {
    // Mixed, so that keys whose standard hash is the key itself still spread over the levels.
    auto h = static_cast<std::uint64_t>(std::hash<K>{}(key));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
  }
  static std::size_t slot(std::uint64_t hash, unsigned level) {
    return static_cast<std::size_t>((hash >> (level * bitsPerLevel)) & (fanOut - 1));
  }

  // Turns an overfull bucket into a branch over buckets one level down.
  static void split(Node& node, unsigned level) {
    auto entries = std::move(node.entries);
    node.entries = {};
    node.branch = true;
    for (auto& entry : entries) {
      auto& kid = node.kids[slot(entry.hash, level)];
      if (!kid) kid = Ref::make();
      kid.mutate().entries.push_back(std::move(entry));
    }
    // A bucket that took every key splits again further down.
    for (auto& kid : node.kids) {
      if (kid && kid->entries.size() > bucketCapacity && level + 1 < levels) split(kid.mutate(), level + 1);
    }
  }

  std::size_t logged() const { return shifts_ ? shifts_->size() : 0; }

  static size_type replay(size_type position, const ShiftLog& log, std::size_t first) {
    for (std::size_t i = first; i < log.size(); ++i) {
      if (position >= log[i].from) position = static_cast<size_type>(static_cast<std::ptrdiff_t>(position) + log[i].by);
    }
    return position;
  }
  size_type current(const Entry& entry) const {
    return shifts_ ? replay(entry.position, *shifts_, entry.stamp) : entry.position;
  }

  // Applies the whole log to every entry and stamps them as of an empty one.
  static void settle(Ref& ref, const ShiftLog& log) {
    Node& node = ref.mutate();
    if (node.branch) {
      for (auto& kid : node.kids) {
        if (kid) settle(kid, log);
      }
      return;
    }
    for (auto& entry : node.entries) {
      entry.position = replay(entry.position, log, entry.stamp);
      entry.stamp = 0;
    }
  }

  Ref root_;
  std::shared_ptr<const ShiftLog> shifts_;
};

}  // namespace Platform::detail
