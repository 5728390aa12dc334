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
  // dealt level by level into the slots they take there (one counting pass per branch, between two
  // buffers, rather than a sort by every slot at once) and each node is made once, full, with no
  // bucket split on the way. The same lookups as setting each key in turn.
  template <class KeyAt>
  static PersistentIndex ofDistinct(size_type count, KeyAt keyAt) {
    PersistentIndex index;
    if (count == 0) return index;
    struct Placed {
      std::uint64_t hash;
      size_type position;
    };
    std::vector<Placed> placed(count);
    std::vector<Placed> spare(count);
    for (size_type i = 0; i < count; ++i) placed[i] = Placed{hashOf(keyAt(i)), i};
    // The keys of one node lie in `keys`; `scratch` is free room of the same size.
    const auto make = [&](const auto& self, Placed* keys, Placed* scratch, std::size_t size, unsigned level) -> Ref {
      Ref ref = Ref::make();
      Node& node = ref.mutate();
      // A bucket holds what `set` leaves in one: at most bucketCapacity keys above the last level.
      if (size <= bucketCapacity || level >= levels) {
        node.entries.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
          node.entries.push_back(Entry{keys[i].hash, keyAt(keys[i].position), keys[i].position, 0});
        }
        return ref;
      }
      node.branch = true;
      std::array<std::size_t, fanOut + 1> starts{};
      for (std::size_t i = 0; i < size; ++i) ++starts[slot(keys[i].hash, level) + 1];
      for (std::size_t kid = 0; kid < fanOut; ++kid) starts[kid + 1] += starts[kid];
      std::array<std::size_t, fanOut> next{};
      std::copy(starts.begin(), starts.end() - 1, next.begin());
      for (std::size_t i = 0; i < size; ++i) scratch[next[slot(keys[i].hash, level)]++] = keys[i];
      // Each child's keys now lie in `scratch`, and its stretch of `keys` is free.
      for (std::size_t kid = 0; kid < fanOut; ++kid) {
        const std::size_t kidSize = starts[kid + 1] - starts[kid];
        if (kidSize != 0) node.kids[kid] = self(self, scratch + starts[kid], keys + starts[kid], kidSize, level + 1);
      }
      return ref;
    };
    index.root_ = make(make, placed.data(), spare.data(), count, 0);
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
