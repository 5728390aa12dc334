#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Shared/SharedNode.hpp"

namespace Platform::detail {

// An ordered sequence kept as a tree of small shared nodes: leaves hold a few elements, branches
// hold the counts and handles of their children. A copy shares the root. A change copies only the
// nodes on the path to the element it touches that another copy still shares (a few branches and
// one leaf) and changes the rest in place, so a write under sharing costs O(log n) node copies,
// never a copy of every element.
template <class T>
class PersistentSequence {
 public:
  using size_type = std::size_t;

 private:
  // Small leaves keep the copy made by a write under sharing short even for large elements.
  static constexpr size_type leafCapacity = std::clamp<size_type>(1024 / sizeof(T), 4, 32);
  static constexpr size_type branchCapacity = 32;

  struct Node {
    std::atomic<std::size_t> holders{1};
    bool leaf = true;
    size_type count = 0;                 // elements under this node
    std::vector<T> items;                // a leaf's elements
    std::vector<SharedNode<Node>> kids;  // a branch's children
    std::vector<size_type> kidCounts;    // their element counts

    Node() = default;
    explicit Node(bool isLeaf) : leaf(isLeaf) {}
    Node(const Node& other)
        : leaf(other.leaf), count(other.count), kids(other.kids), kidCounts(other.kidCounts) {
      if (!leaf) return;
      items.reserve(leafCapacity);  // room for the insert that is likely to follow
      items.insert(items.end(), other.items.begin(), other.items.end());
    }
    Node& operator=(const Node&) = delete;
  };
  using Ref = SharedNode<Node>;

 public:
  // Reading.
  size_type size() const { return root_ ? root_->count : 0; }

  const T& at(size_type index) const {
    size_type start = 0;
    const Node* leaf = leafAt(root_.get(), index, start);
    return leaf->items[index - start];
  }

  // Whether both share one root (copies that neither side has changed since).
  bool sharesRootWith(const PersistentSequence& other) const { return root_ && root_ == other.root_; }

  // Tied to the nodes, not to the sequence object, as a vector's iterator is tied to its buffer:
  // it stays valid while those nodes live, across a move of the sequence and on a copy that
  // shares them (an iterator taken from a returned copy of a member keeps working).
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const Node* root, size_type index) : root_(root), index_(index) {}

    reference operator*() const {
      // Steps within one leaf read from it directly (an index before the leaf wraps round and
      // fails the test too).
      if (leaf_ != nullptr && index_ - leafStart_ < leaf_->items.size()) return leaf_->items[index_ - leafStart_];
      return seek();
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      auto before = *this;
      ++index_;
      return before;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator operator--(int) {
      auto before = *this;
      --index_;
      return before;
    }
    const_iterator& operator+=(difference_type n) {
      index_ = static_cast<size_type>(static_cast<difference_type>(index_) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

   private:
    // A walk forward or back moves to the neighbouring leaf through the branch above it; any
    // other step walks down from the root.
    reference seek() const {
      if (parent_ != nullptr) {
        if (index_ == leafStart_ + leaf_->items.size() && kid_ + 1 < parent_->kids.size()) {
          leafStart_ += leaf_->items.size();
          leaf_ = parent_->kids[++kid_].get();
        } else if (index_ + 1 == leafStart_ && kid_ > 0) {
          leaf_ = parent_->kids[--kid_].get();
          leafStart_ -= leaf_->items.size();
        }
        if (index_ - leafStart_ < leaf_->items.size()) return leaf_->items[index_ - leafStart_];
      }
      leaf_ = leafAt(root_, index_, leafStart_, &parent_, &kid_);
      return leaf_->items[index_ - leafStart_];
    }

    const Node* root_ = nullptr;
    size_type index_ = 0;
    mutable const Node* leaf_ = nullptr;
    mutable size_type leafStart_ = 0;
    mutable const Node* parent_ = nullptr;  // the branch above leaf_, null when the root is a leaf
    mutable size_type kid_ = 0;             // leaf_'s place in it
  };

  const_iterator begin() const { return const_iterator(root_.get(), 0); }
  const_iterator end() const { return const_iterator(root_.get(), size()); }

  // The elements of `older` and of this sequence that lie in leaves the two do not share, each
  // side in its order. A shared node is never changed in place, so every element inserted,
  // replaced or erased since one was a copy of the other is among them, beside the few unchanged
  // neighbours in its leaf; the elements of the shared leaves keep their order relative to each
  // other. Walks only the nodes on changed paths: the trees are compared level by level from the
  // top, and a node both hold is left with everything under it. Gives nothing (false) once more
  // than `limit` nodes of one level differ on one side.
  bool unsharedElements(const PersistentSequence& older, size_type limit, std::vector<const T*>& olderElements,
                        std::vector<const T*>& newerElements) const {
    std::vector<const Node*> was;
    std::vector<const Node*> is;
    if (older.root_) was.push_back(older.root_.get());
    if (root_) is.push_back(root_.get());
    // Every leaf lies at the same depth, so a node both hold stands at one height in both.
    std::size_t wasHeight = height(older.root_.get());
    std::size_t isHeight = height(root_.get());
    const auto descend = [](std::vector<const Node*>& level) {
      std::vector<const Node*> below;
      for (const Node* node : level) {
        for (const Ref& kid : node->kids) below.push_back(kid.get());
      }
      level = std::move(below);
    };
    std::vector<const Node*> sorted;
    std::vector<const Node*> common;
    for (;;) {
      sorted = was;
      std::sort(sorted.begin(), sorted.end());
      common.clear();
      for (const Node* node : is) {
        if (std::binary_search(sorted.begin(), sorted.end(), node)) common.push_back(node);
      }
      if (!common.empty()) {
        std::sort(common.begin(), common.end());
        const auto held = [&common](const Node* node) { return std::binary_search(common.begin(), common.end(), node); };
        std::erase_if(was, held);
        std::erase_if(is, held);
      }
      if (was.size() > limit || is.size() > limit) return false;
      if (wasHeight == 0 && isHeight == 0) break;
      const std::size_t top = std::max(wasHeight, isHeight);
      if (wasHeight == top) {
        descend(was);
        --wasHeight;
      }
      if (isHeight == top) {
        descend(is);
        --isHeight;
      }
    }
    for (const Node* leaf : was) {
      for (const T& element : leaf->items) olderElements.push_back(&element);
    }
    for (const Node* leaf : is) {
      for (const T& element : leaf->items) newerElements.push_back(&element);
    }
    return true;
  }

  // Building and changing.

  // Fills full leaves and branches from the elements, in order.
  static PersistentSequence build(std::vector<T> elements) {
    return fill(elements.size(), [&elements](size_type i) -> T&& { return std::move(elements[i]); });
  }
  // The same from copies of another sequence's elements, each copied once, in place: never moved
  // afterwards (a snapshot's copy of an element is made once, inside its scope).
  static PersistentSequence copyOf(const PersistentSequence& other) {
    auto it = other.begin();
    return fill(other.size(), [&it](size_type) -> const T& { return *it++; });
  }
  // Full leaves and branches of `size` elements, the i-th made in place from `element(i)` (a
  // reference to copy or to move from), in order.
  template <class Source>
  static PersistentSequence generate(size_type size, Source element) {
    return fill(size, std::move(element));
  }

 private:
  template <class Source>
  static PersistentSequence fill(size_type size, Source source) {
    PersistentSequence sequence;
    if (size == 0) return sequence;
    std::vector<Ref> level;
    level.reserve(size / leafCapacity + 1);
    for (size_type start = 0; start < size; start += leafCapacity) {
      auto leaf = Ref::make(true);
      auto& node = leaf.mutate();
      const size_type stop = std::min(size, start + leafCapacity);
      node.items.reserve(leafCapacity);  // no growth, so no element is moved once placed
      for (size_type i = start; i < stop; ++i) node.items.push_back(source(i));
      node.count = node.items.size();
      level.push_back(std::move(leaf));
    }
    while (level.size() > 1) {
      std::vector<Ref> parents;
      parents.reserve(level.size() / branchCapacity + 1);
      for (size_type start = 0; start < level.size(); start += branchCapacity) {
        auto branch = Ref::make(false);
        auto& node = branch.mutate();
        for (size_type i = start; i < std::min(level.size(), start + branchCapacity); ++i) {
          node.kidCounts.push_back(level[i]->count);
          node.count += level[i]->count;
          node.kids.push_back(std::move(level[i]));
        }
        parents.push_back(std::move(branch));
      }
      level = std::move(parents);
    }
    sequence.root_ = std::move(level.front());
    return sequence;
  }

 public:

  // The element to change in place, its path made this sequence's own first.
  T& mutableAt(size_type index) {
    Node* node = &root_.mutate();
    while (!node->leaf) {
      const auto [kid, start] = kidFor(*node, index);
      index -= start;
      node = &node->kids[kid].mutate();
    }
    return node->items[index];
  }

  // Inserts before `index` (at most size()).
  void insert(size_type index, T element) {
    if (!root_) {
      root_ = Ref::make(true);
      root_.mutate().items.reserve(leafCapacity);
    }
    if (auto sibling = insertInto(root_, index, std::move(element))) {
      auto grown = Ref::make(false);
      auto& node = grown.mutate();
      node.count = root_->count + (*sibling)->count;
      node.kidCounts = {root_->count, (*sibling)->count};
      node.kids.push_back(std::move(root_));
      node.kids.push_back(std::move(*sibling));
      root_ = std::move(grown);
    }
  }

  T erase(size_type index) {
    T removed = eraseFrom(root_, index);
    // A root left with one child gives way to it; an empty one to nothing.
    while (root_ && !root_->leaf && root_->kids.size() == 1) {
      Ref only = root_->kids.front();
      root_ = std::move(only);
    }
    if (root_ && root_->count == 0) root_.reset();
    return removed;
  }

  // Every element, in order: moved out of the nodes this sequence alone holds, copied from the
  // others. The sequence is empty afterwards.
  std::vector<T> takeAll() {
    std::vector<T> out;
    out.reserve(size());
    if (root_) take(root_, out);
    root_.reset();
    return out;
  }

  void clear() { root_.reset(); }

 private:
  // How many branches lie above the leaves under `node` (0 for a leaf or none).
  static std::size_t height(const Node* node) {
    std::size_t levels = 0;
    for (; node != nullptr && !node->leaf; node = node->kids.front().get()) ++levels;
    return levels;
  }

  // The leaf under `root` holding `index`, and the index of its first element; with the branch
  // above it and its place there when asked.
  static const Node* leafAt(const Node* root, size_type index, size_type& leafStart,
                            const Node** parent = nullptr, size_type* place = nullptr) {
    const Node* node = root;
    leafStart = 0;
    if (parent != nullptr) *parent = nullptr;
    while (!node->leaf) {
      const auto [kid, start] = kidFor(*node, index - leafStart);
      leafStart += start;
      if (parent != nullptr) {
        *parent = node;
        *place = kid;
      }
      node = node->kids[kid].get();
    }
    return node;
  }

  // The child of a branch that holds `index`, and the index of its first element. An index at
  // the very end goes to the last child, so appends land there.
  static std::pair<size_type, size_type> kidFor(const Node& node, size_type index) {
    size_type start = 0;
    const size_type last = node.kids.size() - 1;
    for (size_type kid = 0; kid < last; ++kid) {
      if (index < start + node.kidCounts[kid]) return {kid, start};
      start += node.kidCounts[kid];
    }
    return {last, start};
  }

  // Inserts into the subtree; gives the new right sibling when the node had to split. A node
  // split by an append keeps its elements and passes only the new one on, so a sequence built by
  // appending stays full.
  static std::optional<Ref> insertInto(Ref& ref, size_type index, T&& element) {
    Node& node = ref.mutate();
    ++node.count;
    if (node.leaf) {
      const bool appending = index == node.items.size();
      node.items.insert(node.items.begin() + static_cast<std::ptrdiff_t>(index), std::move(element));
      if (node.items.size() <= leafCapacity) return std::nullopt;
      const size_type keep = appending ? leafCapacity : node.items.size() / 2;
      auto sibling = Ref::make(true);
      auto& right = sibling.mutate();
      right.items.reserve(leafCapacity);
      std::move(node.items.begin() + static_cast<std::ptrdiff_t>(keep), node.items.end(),
                std::back_inserter(right.items));
      node.items.erase(node.items.begin() + static_cast<std::ptrdiff_t>(keep), node.items.end());
      right.count = right.items.size();
      node.count = node.items.size();
      return sibling;
    }
    const auto [kid, start] = kidFor(node, index);
    auto split = insertInto(node.kids[kid], index - start, std::move(element));
    node.kidCounts[kid] = node.kids[kid]->count;
    if (!split) return std::nullopt;
    const bool appending = kid + 1 == node.kids.size();
    node.kidCounts.insert(node.kidCounts.begin() + static_cast<std::ptrdiff_t>(kid + 1), (*split)->count);
    node.kids.insert(node.kids.begin() + static_cast<std::ptrdiff_t>(kid + 1), std::move(*split));
    if (node.kids.size() <= branchCapacity) return std::nullopt;
    const size_type keep = appending ? branchCapacity : node.kids.size() / 2;
    auto sibling = Ref::make(false);
    auto& right = sibling.mutate();
    for (size_type i = keep; i < node.kids.size(); ++i) {
      right.count += node.kidCounts[i];
      right.kidCounts.push_back(node.kidCounts[i]);
      right.kids.push_back(std::move(node.kids[i]));
    }
    node.kids.resize(keep);
    node.kidCounts.resize(keep);
    node.count -= right.count;
    return sibling;
  }

  // Removes from the subtree; children left empty are dropped from their branch.
  static T eraseFrom(Ref& ref, size_type index) {
    Node& node = ref.mutate();
    --node.count;
    if (node.leaf) {
      T removed = std::move(node.items[index]);
      node.items.erase(node.items.begin() + static_cast<std::ptrdiff_t>(index));
      return removed;
    }
    const auto [kid, start] = kidFor(node, index);
    T removed = eraseFrom(node.kids[kid], index - start);
    node.kidCounts[kid] = node.kids[kid]->count;
    if (node.kidCounts[kid] == 0 && node.kids.size() > 1) {
      node.kids.erase(node.kids.begin() + static_cast<std::ptrdiff_t>(kid));
      node.kidCounts.erase(node.kidCounts.begin() + static_cast<std::ptrdiff_t>(kid));
    }
    return removed;
  }

  static void take(Ref& ref, std::vector<T>& out) {
    if (!ref.unique()) {
      copyOut(*ref, out);
      return;
    }
    Node& node = ref.mutate();  // the only holder: no copy
    if (node.leaf) {
      std::move(node.items.begin(), node.items.end(), std::back_inserter(out));
      return;
    }
    for (auto& kid : node.kids) take(kid, out);
  }

  static void copyOut(const Node& node, std::vector<T>& out) {
    if (node.leaf) {
      out.insert(out.end(), node.items.begin(), node.items.end());
      return;
    }
    for (const auto& kid : node.kids) copyOut(*kid, out);
  }

  Ref root_;
};

}  // namespace Platform::detail
