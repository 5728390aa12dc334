#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace Platform::detail {

// An owning handle on a node of a persistent structure, counted by the node itself. Copies share
// the node; a holder may change a node in place only while it is the only holder, which an
// acquire load of the count tells it: every earlier holder's reads are finished by then (a
// shared_ptr's use_count is a relaxed read and does not give that).
//
// N has a member `std::atomic<std::size_t> holders` starting at 1 and is copy-constructible (a
// copy starts with one holder of its own).
template <class N>
class SharedNode {
 public:
  SharedNode() = default;
  // Takes over a node that nobody else holds yet.
  explicit SharedNode(std::unique_ptr<N> node) : node_(node.release()) {}
  SharedNode(const SharedNode& other) : node_(other.node_) {
    if (node_) node_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  SharedNode(SharedNode&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  SharedNode& operator=(SharedNode other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~SharedNode() { reset(); }

  template <class... Args>
  static SharedNode make(Args&&... args) {
    return SharedNode(std::make_unique<N>(std::forward<Args>(args)...));
  }

  void reset() {
    if (node_ && node_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::unique_ptr<N> last(node_);  // the last holder frees it
    }
    node_ = nullptr;
  }

  const N* get() const { return node_; }
  const N& operator*() const { return *node_; }
  const N* operator->() const { return node_; }
  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const SharedNode& other) const { return node_ == other.node_; }

  // The node to change: this handle's own, copied first when another holder shares it.
  N& mutate() {
    if (node_->holders.load(std::memory_order_acquire) != 1) {
      *this = make(std::as_const(*node_));
    }
    return *node_;
  }
  // Whether this handle is the node's only holder.
  bool unique() const { return node_->holders.load(std::memory_order_acquire) == 1; }

 private:
  N* node_ = nullptr;
};

}  // namespace Platform::detail
