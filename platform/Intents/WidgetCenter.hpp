#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log/LoggerFwd.hpp"

namespace Platform {

// The widget host's reload requests. Linux desktops have no host that shows this program's widgets,
// so a reload is recorded (kind by kind, in order) and logged at debug level; the widget data
// writer of the intents layer reads the record, and tests assert on it. Safe to call from any task.
class WidgetCenter {
 public:
  // Everything a reload asked for, oldest first; the record keeps the latest `capacity` entries.
  static constexpr std::size_t capacity = 1024;
  // The entry recorded by reloadAllTimelines().
  static constexpr std::string_view allKinds = "*";

  void reloadTimelines(std::string_view kind);
  void reloadAllTimelines();

  std::vector<std::string> recordedReloads() const;
  void clearRecordedReloads();

 private:
  void record(std::string_view kind);

  Logger logger_{"WidgetCenter"};
  mutable std::mutex mutex_;
  std::deque<std::string> reloads_;
};

// `widgetCenter`: one recorder per dependency base (the program's, or each test's own).
struct WidgetCenterKey {
  using Value = std::shared_ptr<WidgetCenter>;
  static constexpr std::string_view name = "widgetCenter";
  static Value liveValue() { return std::make_shared<WidgetCenter>(); }
  static Value testValue() { return std::make_shared<WidgetCenter>(); }
};

}  // namespace Platform
