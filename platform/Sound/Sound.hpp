#pragma once

// Event sounds of the desktop's sound theme, by their theme names ("message-new-instant"), played
// through libcanberra on a worker task: a request returns at once and never blocks its caller.
// Where there is no sound server, no device or no such sound, nothing plays and nothing fails.
// Every request is recorded (oldest first, the latest `capacity` kept), so tests read what was
// asked for from the `sound` dependency, whose test value records without playing.
//
//   Platform::Dependency<Platform::SoundKey>()->play("message-new-instant");

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Sound {
 public:
  static constexpr std::size_t capacity = 256;
  enum class Output { system, none };

  explicit Sound(Output output);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  void play(std::string_view name);

  std::vector<std::string> recordedSounds() const;
  Output output() const { return output_; }

 private:
  struct Player;

  Output output_;
  // Shared with the requests still on the strand, so the player outlives them.
  std::shared_ptr<Player> player_;
  mutable std::mutex mutex_;
  std::deque<std::string> recorded_;
};

// `sound`: the desktop's sounds for the program; each test's own recorder in tests.
struct SoundKey {
  using Value = std::shared_ptr<Sound>;
  static constexpr std::string_view name = "sound";
  static Value liveValue() { return std::make_shared<Sound>(Sound::Output::system); }
  static Value testValue() { return std::make_shared<Sound>(Sound::Output::none); }
};

}  // namespace Platform
