// At -O3 g++ 12 reports a "potential null pointer dereference" inside asio's reactor completion
// (scheduler.ipp), inlined into this file's descriptor reads; the pointer is never null there.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "platform/CalendarStore/CalendarFolderWatcher.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>

#include <asio/buffer.hpp>
#include <asio/posix/stream_descriptor.hpp>

namespace Platform {

// What a pending read needs, kept apart from the watcher. The watcher owns it and the read handler
// holds a weak pointer, so a read that completes after the watcher is gone finds nothing and
// stops. The buffer has its own shared pointer because the pending read may still refer to it
// then.
struct CalendarFolderWatcher::State {
  State(asio::any_io_executor executor, std::function<void(bool)> callback)
      : descriptor(std::move(executor)), onChange(std::move(callback)) {}

  asio::posix::stream_descriptor descriptor;
  std::function<void(bool)> onChange;
  std::shared_ptr<std::array<char, 64 * 1024>> buffer = std::make_shared<std::array<char, 64 * 1024>>();
};

namespace {

// The leading dot also covers the store's own temporaries; their rename to the final name is still
// reported under that name.
bool ignoredName(std::string_view name) {
  return name.starts_with('.') || name.ends_with(".tmp");
}

// Starts one read, whose handler starts the next. An error, including the cancel on closing, ends
// the chain.
void readMore(const std::shared_ptr<CalendarFolderWatcher::State>& state) {
  std::weak_ptr<CalendarFolderWatcher::State> weak = state;
  auto buffer = state->buffer;
  state->descriptor.async_read_some(
      asio::buffer(*buffer), [weak, buffer](const std::error_code& error, std::size_t length) {
        const auto locked = weak.lock();
        if (!locked || error) {
          return;
        }
        bool relevant = false;
        bool overflow = false;
        std::size_t offset = 0;
        while (offset + sizeof(inotify_event) <= length) {
          inotify_event event{};
          // Copied out because an event in a byte buffer need not be aligned for direct access.
          std::memcpy(&event, buffer->data() + offset, sizeof event);
          // The kernel pads the name with null bytes up to `len`, so the view ends at the first
          // null instead of spanning `len`.
          const std::string_view name =
              event.len > 0 ? std::string_view(buffer->data() + offset + sizeof(inotify_event)) : std::string_view();
          if ((event.mask & IN_Q_OVERFLOW) != 0) {
            overflow = true;
          } else if (name.empty() || !ignoredName(name)) {
            // An event without a name concerns the watched folder itself and counts as a change.
            relevant = true;
          }
          // `len` includes the padding: a 16-byte header with a `len` of 16 puts the next event 32
          // bytes on.
          offset += sizeof(inotify_event) + event.len;
        }
        if (overflow || relevant) {
          // One call stands for the whole batch, however many events it held.
          locked->onChange(overflow);
        }
        readMore(locked);
      });
}

}  // namespace

CalendarFolderWatcher::CalendarFolderWatcher(asio::any_io_executor executor, std::function<void(bool)> onChange)
    : state_(std::make_shared<State>(std::move(executor), std::move(onChange))) {}

CalendarFolderWatcher::~CalendarFolderWatcher() {
  std::error_code ignored;
  // Closing cancels the pending read and drops the kernel's watches along with the inotify
  // instance.
  state_->descriptor.close(ignored);
}

bool CalendarFolderWatcher::start() {
  if (state_->descriptor.is_open()) {
    return true;
  }
  const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  std::error_code error;
  // Once assigned, the descriptor belongs to the asio object; if that fails it is still ours and
  // is closed here.
  state_->descriptor.assign(descriptor, error);
  if (error) {
    ::close(descriptor);
    return false;
  }
  readMore(state_);
  return true;
}

bool CalendarFolderWatcher::isActive() const { return state_->descriptor.is_open(); }

bool CalendarFolderWatcher::watch(const std::filesystem::path& folder, bool isRoot) {
  if (!state_->descriptor.is_open()) {
    return false;
  }
  // The root is watched for entries coming and going; calendar folders also report writes and
  // attribute changes to their files. IN_ONLYDIR makes the kernel refuse a path that is no folder.
  std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  if (!isRoot) {
    mask |= IN_CLOSE_WRITE | IN_ATTRIB | IN_MODIFY;
  }
  // Adding a folder that is already watched updates its existing watch, so no second one reports
  // the same change.
  return ::inotify_add_watch(state_->descriptor.native_handle(), folder.c_str(), mask) >= 0;
}

}  // namespace Platform
