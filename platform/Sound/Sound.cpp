#include "platform/Sound/Sound.hpp"

#include <canberra.h>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform {

// The libcanberra context, made at the first request; none when the library cannot make one (then
// no request plays). One request at a time.
struct Sound::Player {
  std::mutex mutex;
  ca_context* context = nullptr;
  bool tried = false;
  Logger logger{"Sound"};

  ~Player() {
    if (context) ca_context_destroy(context);
  }
  void play(const std::string& name) {
    const std::lock_guard lock(mutex);
    if (!tried) {
      tried = true;
      if (ca_context_create(&context) != CA_SUCCESS) {
        context = nullptr;
      } else {
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Vorna", nullptr);
      }
    }
    if (!context) return;
    // No server, device or sound: the request is simply not heard.
    if (const int result = ca_context_play(context, 0, CA_PROP_EVENT_ID, name.c_str(), nullptr); result != CA_SUCCESS) {
      logger.debug("Sound {} not played: {}", pub(name), pub(ca_strerror(result)));
    }
  }
};

Sound::Sound(Output output)
    : output_(output), player_(std::make_shared<Player>()) {}

Sound::~Sound() = default;

void Sound::play(std::string_view name) {
  {
    const std::lock_guard lock(mutex_);
    if (recorded_.size() >= capacity) recorded_.pop_front();
    recorded_.emplace_back(name);
  }
  if (output_ == Output::none) return;
  auto body = [](std::shared_ptr<Player> player, std::string sound) -> Async<void> {
    player->play(sound);
    co_return;
  };
  // Opening the device can take a while: never on the caller's thread.
  spawn(body(player_, std::string(name)), TaskPriority::utility);
}

std::vector<std::string> Sound::recordedSounds() const {
  const std::lock_guard lock(mutex_);
  return {recorded_.begin(), recorded_.end()};
}

}  // namespace Platform
