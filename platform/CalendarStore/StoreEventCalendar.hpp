#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/CalendarStore/StoreCalendar.hpp"

namespace Platform {

// The calendar of an event, or none, as a value. Every event a query hands out from one calendar
// carries it, so copies share one calendar until one of them is changed through `->` or `*`.
class StoreEventCalendar {
 public:
  StoreEventCalendar() = default;
  StoreEventCalendar(std::nullopt_t) {}  // NOLINT: implicit by design
  StoreEventCalendar(StoreCalendar calendar)  // NOLINT: implicit by design
      : calendar_(std::make_shared<StoreCalendar>(std::move(calendar))) {}
  StoreEventCalendar(const std::optional<StoreCalendar>& calendar)  // NOLINT: implicit by design
      : calendar_(calendar ? std::make_shared<StoreCalendar>(*calendar) : nullptr) {}

  bool has_value() const { return calendar_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const StoreCalendar& operator*() const { return *calendar_; }
  const StoreCalendar* operator->() const { return calendar_.get(); }
  // A change goes to this value's own copy.
  StoreCalendar& operator*() { return *own(); }
  StoreCalendar* operator->() { return own(); }
  void reset() { calendar_.reset(); }

  friend bool operator==(const StoreEventCalendar& a, const StoreEventCalendar& b) {
    return a.calendar_ == b.calendar_ || (a.calendar_ && b.calendar_ && *a.calendar_ == *b.calendar_);
  }

 private:
  StoreCalendar* own() {
    if (calendar_ && calendar_.use_count() > 1) {
      calendar_ = std::make_shared<StoreCalendar>(*calendar_);
    }
    return calendar_.get();
  }

  std::shared_ptr<StoreCalendar> calendar_;
};

}  // namespace Platform
