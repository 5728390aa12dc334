/*
 * Runs a token store against real files: one JSON object of tokens keyed "address:calendar", and
 * beside it a small file with the format version. The fixture's helpers drive the store's
 * asynchronous calls on the test loop, so each step is finished before the next looks at the
 * files. As a store reads its files on first use, a test that needs certain contents writes them
 * first and then makes a new store. The tests follow the tokens through address spelling, version
 * checks, unreadable contents, the written layout and a save that fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna {
namespace {

namespace fs = std::filesystem;

// Stores over the fixture's fresh data folder, each reading the files when first used.
class SyncTokenStoreTest : public Platform::FeatureTest {
 protected:
  static fs::path tokenFile() { return SharedKeys::appGroupFileURL(SyncTokenStore::filename); }
  static fs::path versionFile() { return SharedKeys::appGroupFileURL(SyncTokenStore::versionFilename); }
  static std::optional<std::string> contents(const fs::path& path) { return Platform::readFileIfExists(path); }

  // Waits until the store has answered. On a new store the first such call also makes it read its
  // files, so whatever it should find has to be on disk by then.
  std::optional<std::string> token(const std::shared_ptr<SyncTokenStore>& store, std::string email,
                                   std::string calendarID) {
    return loop.runToCompletion(store->token(std::move(email), std::move(calendarID)));
  }
  // Returns when the store is done with the change, its save included, so a test may read the
  // token file straight afterwards.
  void set(const std::shared_ptr<SyncTokenStore>& store, std::string value, std::string email, std::string calendarID) {
    loop.runToCompletion(store->setToken(std::move(value), std::move(email), std::move(calendarID)));
  }
};

TEST_F(SyncTokenStoreTest, OneAccountsTokensAreFoundWhateverTheAddressSpelling) {
  const auto store = std::make_shared<SyncTokenStore>();
  set(store, "t1", " Ann@Example.com\n", "primary");
  set(store, "t2", "ann@example.com", "work");
  set(store, "b1", "annb@example.com", "primary");
  set(store, "t1b", "ANN@example.com", "primary");
  EXPECT_EQ(token(store, "ann@example.com", "primary"), std::optional<std::string>("t1b"));
  // The calendar id is kept as it stands.
  EXPECT_EQ(token(store, "ann@example.com", "Primary"), std::nullopt);

  // Removal folds the address as setting does: the capitals and the trailing blank still reach the
  // "work" entry.
  loop.runToCompletion(store->removeToken("ann@EXAMPLE.com ", "work"));
  EXPECT_EQ(token(store, "ann@example.com", "work"), std::nullopt);

  // Only the account's own tokens go: "annb@…" merely shares the address's start.
  set(store, "t2", "ann@example.com", "work");
  loop.runToCompletion(store->removeTokens(" Ann@example.com"));
  EXPECT_EQ(token(store, "ann@example.com", "primary"), std::nullopt);
  EXPECT_EQ(token(store, "ann@example.com", "work"), std::nullopt);
  EXPECT_EQ(token(store, "annb@example.com", "primary"), std::optional<std::string>("b1"));

  // What is left is what the next launch finds.
  const auto relaunched = std::make_shared<SyncTokenStore>();
  // The second store shares no memory with the first, so "b1" can only come from the file, and the
  // missing ann entry shows that the removal was saved as well.
  EXPECT_EQ(token(relaunched, "annb@example.com", "primary"), std::optional<std::string>("b1"));
  EXPECT_EQ(token(relaunched, "ann@example.com", "primary"), std::nullopt);
}

// Tokens of a format older than 2, or of no known format, are dropped once at start-up, files and
// all; a later format's are kept as they are.
TEST_F(SyncTokenStoreTest, KeepsStoredTokensOnlyFromAFormatVersionAboveOne) {
  struct Row {
    const char* name;
    std::optional<std::string> version;  // none: no version file
    bool hasTokenFile;
    // True means both files stay exactly as they were; false means the token file is gone and the
    // version file reads "2".
    bool keeps;
  };
  // The version counts as a number with blanks around it or a plus before it, so " 2\n" and "+2"
  // keep the tokens. Text after the number spoils it: "2x" is treated like no version at all.
  const std::vector<Row> rows{
      {"first start, no files", std::nullopt, false, false},
      {"version 1", "1", true, false},
      {"version 1 with blanks and a line end", " 1\n", true, false},
      {"version 2", "2", true, true},
      {"version 2 with blanks and a line end", " 2\n", true, true},
      {"version 2 with a plus", "+2", true, true},
      {"a later version", "3", true, true},
      {"no number", "x", true, false},
      {"a number and more", "2x", true, false},
      {"an empty version file", "", true, false},
      {"no version file", std::nullopt, true, false},
  };
  // Compact on purpose of the check below: the store itself writes indented JSON, so finding this
  // very text again shows that a kept file was not rewritten.
  const std::string stored = "{\"ann@example.com:primary\": \"t1\"}";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows use one folder, so the files of the row before have to go; otherwise a row without
    // a version would find the last one's. Removing a file that is not there is no error.
    fs::remove(tokenFile());
    fs::remove(versionFile());
    if (row.version) Platform::writeFileAtomically(versionFile(), *row.version);
    if (row.hasTokenFile) Platform::writeFileAtomically(tokenFile(), stored);

    const auto store = std::make_shared<SyncTokenStore>();
    // This first use makes the store read the files and drop old ones, so the checks of the files
    // have to come after it.
    EXPECT_EQ(token(store, "ann@example.com", "primary"), row.keeps ? std::optional<std::string>("t1") : std::nullopt);
    if (row.keeps) {
      EXPECT_EQ(contents(tokenFile()), stored);
      // A kept version is not normalised either: " 2\n" keeps its blanks and "3" is not lowered to
      // 2.
      EXPECT_EQ(contents(versionFile()), row.version);
    } else {
      EXPECT_EQ(contents(tokenFile()), std::nullopt);
      // Holds for the first start too: with no files at all, the first use still leaves a version
      // file behind.
      EXPECT_EQ(contents(versionFile()), "2");
    }
  }
}

TEST_F(SyncTokenStoreTest, ATokenFileThatIsNoObjectOfStringsLeavesTheStoreEmpty) {
  struct Row {
    const char* name;
    std::string text;
  };
  // The contents count as a whole. In the second row "t1" is a proper string, yet the number in
  // the other member makes the store drop both.
  const std::vector<Row> rows{
      {"an array", "[\"ann@example.com:primary\", \"t1\"]"},
      {"a member that is no string", "{\"ann@example.com:primary\": \"t1\", \"ann@example.com:work\": 7}"},
      {"no JSON", "{\"ann@example.com:primary\": \"t1\""},
      {"empty", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // With a current version the token file is not dropped at start-up, so the missing token is
    // the result of decoding the text.
    Platform::writeFileAtomically(versionFile(), "2");
    Platform::writeFileAtomically(tokenFile(), row.text);
    const Platform::LogRecorder log;
    const auto store = std::make_shared<SyncTokenStore>();
    EXPECT_EQ(token(store, "ann@example.com", "primary"), std::nullopt);
    // Contents that cannot be decoded are passed over in silence, unlike the read failure further
    // down.
    EXPECT_TRUE(log.entries("SyncTokenStore").empty());
  }

  // A file that cannot be read at all is worth a line in the log.
  fs::remove(tokenFile());
  // A folder under the file's name exists but cannot be read as a file, which makes this a failure
  // and not the plain case of no file.
  fs::create_directory(tokenFile());
  const Platform::LogRecorder log;
  EXPECT_EQ(token(std::make_shared<SyncTokenStore>(), "ann@example.com", "primary"), std::nullopt);
  // The list is compared whole, so there is one line and no more, with the cause of the error
  // masked in it.
  EXPECT_EQ(log.entries("SyncTokenStore"),
            (std::vector<Platform::LogEntry>{
                {Platform::LogLevel::error, "SyncTokenStore", "Failed to load Google sync tokens: <private>"}}));
}

TEST_F(SyncTokenStoreTest, WritesTheTokensIndentedWithTheirKeysSorted) {
  const auto store = std::make_shared<SyncTokenStore>();
  set(store, "w", "Zoe@example.com", "work");
  set(store, "p", "ann@example.com", "primary");
  set(store, "h", "ann@example.com", "home");
  // The keys come out in the order home, primary, work although "work" was set first, and the
  // capital in "Zoe" is lowered. No line end follows the last brace.
  EXPECT_EQ(contents(tokenFile()),
            "{\n"
            "  \"ann@example.com:home\": \"h\",\n"
            "  \"ann@example.com:primary\": \"p\",\n"
            "  \"zoe@example.com:work\": \"w\"\n"
            "}");
  loop.runToCompletion(store->removeTokens("ann@example.com"));
  loop.runToCompletion(store->removeToken("zoe@example.com", "work"));
  // Removing the last token leaves an empty object; the file itself stays.
  EXPECT_EQ(contents(tokenFile()), "{}");
}

TEST_F(SyncTokenStoreTest, AFailedSaveKeepsTheTokensForTheNextOne) {
  // What an interrupted write may leave beside the file does not stand in the way.
  Platform::writeFileAtomically(tokenFile().string() + ".tmp", "{\"half");
  const auto store = std::make_shared<SyncTokenStore>();
  set(store, "t1", "ann@example.com", "primary");
  // With value_or a missing file gives empty text and a failed comparison, where reading an empty
  // optional would be undefined.
  EXPECT_EQ(SyncTokenStore::decodeTokens(contents(tokenFile()).value_or("")),
            (SyncTokenStore::Tokens{{"ann@example.com:primary", "t1"}}));

  // A folder where the file belongs makes the write fail; the change is kept in memory.
  fs::remove(tokenFile());
  fs::create_directory(tokenFile());
  {
    // Lives for this one save only, so the single error line belongs to the failed write of "t2".
    const Platform::LogRecorder log;
    set(store, "t2", "ann@example.com", "work");
    EXPECT_EQ(log.entries("SyncTokenStore"),
              (std::vector<Platform::LogEntry>{
                  {Platform::LogLevel::error, "SyncTokenStore", "Failed to save Google sync tokens: <private>"}}));
  }
  EXPECT_EQ(token(store, "ann@example.com", "work"), std::optional<std::string>("t2"));

  // The folder is empty, so fs::remove can take it away and the next save succeeds. That save
  // writes the whole map, which is how "t2" reaches the file together with "t3".
  fs::remove(tokenFile());
  set(store, "t3", "bob@example.com", "primary");
  EXPECT_EQ(SyncTokenStore::decodeTokens(contents(tokenFile()).value_or("")),
            (SyncTokenStore::Tokens{
                {"ann@example.com:primary", "t1"}, {"ann@example.com:work", "t2"}, {"bob@example.com:primary", "t3"}}));
}

}  // namespace
}  // namespace Vorna
