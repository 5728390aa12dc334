#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// A list of events held as a value but shared between copies: copying it copies a handle, not
// the events. A person's busy times (thousands of events) pass from the calendar read into the
// editor's state, the free-slot search and the shared overlay on every renewal; each of those
// used to copy them all. A change copies the events first only while another copy shares them,
// so every copy keeps the events it was given. Equal when the events are equal.
class EventListBox {
 public:
  using value_type = ZelCore::Event;
  using size_type = std::size_t;
  using const_iterator = std::vector<ZelCore::Event>::const_iterator;
  using iterator = const_iterator;

  EventListBox() = default;
  // Implicit, so a plain vector of events is taken wherever a list is expected.
  EventListBox(std::vector<ZelCore::Event> events)  // NOLINT(google-explicit-constructor)
      : events_(events.empty() ? nullptr : std::make_shared<std::vector<ZelCore::Event>>(std::move(events))) {}
  EventListBox(std::initializer_list<ZelCore::Event> events) : EventListBox(std::vector<ZelCore::Event>(events)) {}

  const std::vector<ZelCore::Event>& events() const { return events_ ? *events_ : none(); }
  operator const std::vector<ZelCore::Event>&() const { return events(); }  // NOLINT(google-explicit-constructor)

  const_iterator begin() const { return events().begin(); }
  const_iterator end() const { return events().end(); }
  size_type size() const { return events_ ? events_->size() : 0; }
  bool empty() const { return size() == 0; }
  const ZelCore::Event& operator[](size_type index) const { return (*events_)[index]; }
  const ZelCore::Event& at(size_type index) const { return events().at(index); }
  const ZelCore::Event& front() const { return events_->front(); }
  const ZelCore::Event& back() const { return events_->back(); }

  void push_back(ZelCore::Event event) { owned().push_back(std::move(event)); }
  template <class... Args>
  ZelCore::Event& emplace_back(Args&&... args) {
    return owned().emplace_back(std::forward<Args>(args)...);
  }
  void reserve(size_type count) { owned().reserve(count); }
  void clear() { events_.reset(); }

  // Whether both copies hold the very same events (so they are equal without a look at them).
  bool sharesEventsWith(const EventListBox& other) const { return events_ == other.events_; }

  friend bool operator==(const EventListBox& a, const EventListBox& b) {
    return a.events_ == b.events_ || a.events() == b.events();
  }
  friend bool operator==(const EventListBox& a, const std::vector<ZelCore::Event>& b) { return a.events() == b; }

 private:
  static const std::vector<ZelCore::Event>& none() {
    static const std::vector<ZelCore::Event> empty;
    return empty;
  }

  // The events to change in place: this copy's own, copied first while they are shared.
  std::vector<ZelCore::Event>& owned() {
    if (!events_) {
      events_ = std::make_shared<std::vector<ZelCore::Event>>();
    } else if (events_.use_count() > 1) {
      events_ = std::make_shared<std::vector<ZelCore::Event>>(*events_);
    }
    return *events_;
  }

  std::shared_ptr<std::vector<ZelCore::Event>> events_;  // none while empty
};

}  // namespace Vorna
