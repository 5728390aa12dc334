#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Shared/SharedNode.hpp"

namespace Platform::detail {

// A map from keys to positions kept as a hash trie of small shared nodes: each level of branches
// takes four more bits of the key's hash, and the keys end in small buckets. A copy shares the
// root; setting or erasing one key copies only the shared nodes on that key's path.
template <class K>
class PersistentIndex {
 public:
  using size_type = std::size_t;

 private:
  static constexpr unsigned bitsPerLevel = 4;
  static constexpr std::size_t fanOut = std::size_t{1} << bitsPerLevel;
  static constexpr unsigned levels = 64 / bitsPerLevel;  // past the last, keys share every bit
  static constexpr std::size_t bucketCapacity = 8;

  struct Entry {
    std::uint64_t hash;
    K key;
    size_type position;
  };

  struct Node {
    std::atomic<std::size_t> holders{1};
    bool branch = false;
    std::vector<Entry> entries;                 // a bucket's keys
    std::vector<SharedNode<Node>> kids;         // a branch's children, fanOut of them (some empty)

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
        if (entry.hash == hash && entry.key == key) return entry.position;
      }
      return std::nullopt;
    }
    return std::nullopt;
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
          return;
        }
      }
      node.entries.push_back(Entry{hash, key, position});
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
  // end. Touches every key, so it copies whatever another copy shares.
  void shiftFrom(size_type from, std::ptrdiff_t shift) {
    if (root_) shiftIn(root_, from, shift);
  }

  void clear() { root_.reset(); }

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
    node.kids.resize(fanOut);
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

  static void shiftIn(Ref& ref, size_type from, std::ptrdiff_t shift) {
    Node& node = ref.mutate();
    if (node.branch) {
      for (auto& kid : node.kids) {
        if (kid) shiftIn(kid, from, shift);
      }
      return;
    }
    for (auto& entry : node.entries) {
      if (entry.position >= from) {
        entry.position = static_cast<size_type>(static_cast<std::ptrdiff_t>(entry.position) + shift);
      }
    }
  }

  Ref root_;
};

}  // namespace Platform::detail
