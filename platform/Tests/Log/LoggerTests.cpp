/*
 * Drives the logger and checks what comes out at two ends: the text of the log file, read back
 * after a flush, and the entries a LogRecorder collects in memory while it is in scope. The file
 * checks look for lines or their absence by substring, so other lines in the same file do no harm.
 * The recorder checks count entries, so the recorder has to exist before the first line is logged.
 */
#include "platform/Log/Logger.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/Base/AppPaths.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace {

using Platform::LogLevel;
using Platform::Logger;
using ::testing::HasSubstr;
using ::testing::Not;

std::string logFileText() {
  // Flushed before the file is opened, so that lines logged just before are part of the text.
  Platform::flushLogs();
  std::ifstream file(Platform::AppPaths::logDirectory() / "vorna.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(Logger, PrivateValuesNeverReachTheLogFile) {
  const Logger logger("TaskDatabase");
  const std::string secret = "Buy a ring for Alice";
  logger.error("Error updating task {}: {} ({} left)", Platform::pub(std::string("T-1")),
               Platform::priv(secret), 3);
  logger.error("Unmarked text stays private: {}", secret);

  const std::string text = logFileText();
  // The unmarked number 3 is written as it is, while the unmarked string below is masked.
  EXPECT_THAT(text, HasSubstr("[com.kobrant:TaskDatabase] error: Error updating task T-1: "
                              "<private> (3 left)"));
  EXPECT_THAT(text, HasSubstr("Unmarked text stays private: <private>"));
  EXPECT_THAT(text, Not(HasSubstr("Alice")));
}

TEST(Logger, HashMaskMatchesEqualValuesOnly) {
  const Platform::LogRecorder recorder;
  const Logger logger("Auth");
  logger.notice("{}", Platform::privHash(std::string("a@example.com")));
  // A literal and a std::string with the same characters have to give the same hash.
  logger.notice("{}", Platform::privHash("a@example.com"));
  logger.notice("{}", Platform::privHash(std::string("b@example.com")));

  const auto entries = recorder.entries("Auth");
  ASSERT_EQ(entries.size(), 3U);
  // 22 base64 characters and "==" encode 16 bytes: 22 * 6 = 132 bits, of which 128 carry data.
  EXPECT_THAT(entries[0].message, ::testing::MatchesRegex("<mask.hash: '[A-Za-z0-9+/]{22}=='>"));
  EXPECT_EQ(entries[0].message, entries[1].message);
  EXPECT_NE(entries[0].message, entries[2].message);
  EXPECT_EQ(entries[0].level, LogLevel::notice);
  EXPECT_EQ(Platform::logLevelName(entries[0].level), "default");
}

TEST(Logger, PublicArgumentsKeepTheirFormatSpecs) {
  const Platform::LogRecorder recorder;
  Logger("Format").info("{:.2f} {:>5} {}", 1.2345, Platform::pub("ab"), Platform::priv(7));
  ASSERT_EQ(recorder.entries().size(), 1U);
  // "ab" is padded on the left to five characters, which with the separating space makes four
  // spaces after 1.23.
  EXPECT_EQ(recorder.entries()[0].message, "1.23    ab <private>");
}

TEST(Logger, MinimumLevelFiltersOutputsButNotRecorders) {
  const Platform::LogRecorder recorder;
  const LogLevel before = Platform::minimumLogLevel();
  Platform::setMinimumLogLevel(LogLevel::error);
  const Logger logger("Levels");
  logger.debug("quiet-debug-line");
  logger.info("quiet-info-line");
  logger.fault("loud-fault-line");
  // Put back before the checks: the level is shared by the whole process and would go on filtering
  // later tests.
  Platform::setMinimumLogLevel(before);

  EXPECT_EQ(recorder.entries("Levels").size(), 3U);
  const std::string text = logFileText();
  EXPECT_THAT(text, Not(HasSubstr("quiet-")));
  EXPECT_THAT(text, HasSubstr("[com.kobrant:Levels] fault: loud-fault-line"));
}

TEST(Logger, SignpostIntervalLogsItsDurationOnceAtDebug) {
  const Platform::LogRecorder recorder;
  const Logger logger("Perf");
  {
    auto interval = logger.beginInterval("eventCache.archive.read");
    // Both objects reach the end of the scope, the moved one already ended, yet one entry is
    // expected.
    auto moved = std::move(interval);
    moved.end();
  }
  const auto entries = recorder.entries("Perf");
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries[0].level, LogLevel::debug);
  EXPECT_THAT(entries[0].message,
              ::testing::MatchesRegex("signpost eventCache\\.archive\\.read took [0-9.]+ ms"));
}

}  // namespace
