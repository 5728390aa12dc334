/*
 * Checks which sounds are recorded when playing is requested, with output switched off and with
 * the system's output. The recorder comes either from the test dependencies or from a sound object
 * built directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Sound/Sound.hpp"

namespace Platform {
namespace {

TEST(Sound, TestsRecordWhatWasAskedForWithoutPlaying) {
  const auto values = DependencyValues::base(DependencyValues::Mode::test);
  const auto sound = values.get<SoundKey>();
  EXPECT_EQ(sound->output(), Sound::Output::none);
  sound->play("message-new-instant");
  sound->play("bell");
  EXPECT_EQ(sound->recordedSounds(), (std::vector<std::string>{"message-new-instant", "bell"}));
  EXPECT_EQ(values.get<SoundKey>(), sound) << "one recorder per set of dependencies";
}

TEST(Sound, PlayingWithoutAServerOrTheSoundIsQuietAndFailsNothing) {
  // This machine has no sound server; a name no theme has cannot be found either.
  TestMainLoop loop;
  Sound sound(Sound::Output::system);
  // The first request names another sound than the two after it, and all three are recorded even
  // when nothing can be heard.
  for (int i = 0; i < 3; ++i) sound.play(i == 0 ? "message-new-instant" : "no-such-sound-anywhere");
  loop.runUntilIdle();
  EXPECT_EQ(sound.recordedSounds().size(), 3u);
}

TEST(Sound, TheRecordKeepsTheLatestRequests) {
  Sound sound(Sound::Output::none);
  // Plays "0", "1", "2" and so on, two more than fit. The two oldest drop out, so the record
  // begins with "2".
  for (std::size_t i = 0; i < Sound::capacity + 2; ++i) sound.play(std::to_string(i));
  const auto recorded = sound.recordedSounds();
  ASSERT_EQ(recorded.size(), Sound::capacity);
  EXPECT_EQ(recorded.front(), "2");
}

}  // namespace
}  // namespace Platform
