#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log/Logger.hpp"

namespace Platform {

// One entry as it was written: the message is the redacted text that reached the outputs.
struct LogEntry {
  LogLevel level = LogLevel::info;
  std::string category;
  std::string message;

  bool operator==(const LogEntry&) const = default;
};

// Collects every entry logged anywhere in the process, at every level, while it lives. For tests
// that check what a component logs; several recorders may be alive at once.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<LogEntry> entries() const;
  std::vector<LogEntry> entries(const std::string& category) const;
  void clear();

  struct Storage;

 private:
  std::shared_ptr<Storage> storage_;
};

}  // namespace Platform
