#pragma once

#include <memory>
#include <mutex>
#include <string_view>

namespace Vorna {

// Saves the shared chat thread ("aiChatThread.json") to the cloud one save at a time: a request
// while a save runs is folded into one more save, which reads the thread just before it writes.
// So saves never overlap, and the last one always carries the newest thread (unordered saves could
// land an older thread last, which the cloud listener would then write back here).
class AIChatThreadSaver : public std::enable_shared_from_this<AIChatThreadSaver> {
 public:
  // Starts a save (or marks one more) and returns at once. Errors of the cloud are dropped: the
  // local thread already holds what was saved.
  void requestSave();
  // Whether a save is running or due.
  bool isSaving() const;

 private:
  struct Loop;
  mutable std::mutex mutex_;
  bool running_ = false;
  bool again_ = false;
};

// The dependency `aiChatThreadSaver`: one saver for the process (the tools and the chat share it).
struct AIChatThreadSaverKey {
  using Value = std::shared_ptr<AIChatThreadSaver>;
  static constexpr std::string_view name = "aiChatThreadSaver";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
