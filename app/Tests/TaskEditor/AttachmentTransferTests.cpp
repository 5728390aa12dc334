/*
 * Runs attachment downloads and previews against a local HTTP server, then checks the helpers that
 * build file names. A fixture test registers routes, makes a record whose address points at one of
 * them, and blocks until the transfer ends; the outcome is then read from the disk or from the
 * error's kind. Downloads and cache both lie under a temporary home, and the recovery code is a
 * fixture member the transfer asks for through a callback, so a test can change it between two
 * downloads. Files saved by one table row stay for the next unless the test removes them, which
 * makes row order matter.
 */
#include "platform/HttpTestServer/AwaitBlocking.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Sources/Data/Files/AttachmentLocalCopies.hpp"
#include "app/Sources/TaskEditor/AttachmentTransfer.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace fs = std::filesystem;

namespace Vorna {
namespace {

using Platform::TestResponse;
using Platform::Testing::awaitBlocking;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct AttachmentTransferTest : ::testing::Test {
  Platform::SharedTesting::TemporaryHome home;
  fs::path downloads = fs::path(home.path()) / "Downloads";
  fs::path cache = fs::path(home.path()) / "cache";
  std::optional<std::string> recoveryCode = "correct horse";
  Platform::HttpTestServer server;
  // Declared after the folders and the server because its options copy the first two and its
  // callbacks reach the server and recoveryCode through `this`. Those members are read at the time
  // of the call, so they have to outlive the transfer.
  std::unique_ptr<AttachmentTransfer> transfer = std::make_unique<AttachmentTransfer>(AttachmentTransfer::Options{
      .downloadsFolder = downloads,
      .cacheFolder = cache,
      .recoveryCode = [this]() -> Platform::Async<std::optional<std::string>> { co_return recoveryCode; },
      // The local server stands in for the file storage here.
      .isDownloadAddress = [this](std::string_view url) { return url.starts_with(server.url("/")); }});

  // Ends the transfer before any member its callbacks read is destroyed, whatever order the
  // members are declared in.
  ~AttachmentTransferTest() override { transfer.reset(); }

  // `size` is the length of the opened file, not of the body the server sends: tests pass
  // plain.size() for sealed routes too. nullopt stands for a record without a size, which changes
  // how a body that can't be opened is treated.
  ZelCore::Attachment attachment(std::string path, std::optional<std::string> fileName, std::optional<std::int64_t> size) {
    ZelCore::Attachment a;
    a.id = "A1";
    a.kind = ZelCore::AttachmentKind::file;
    a.name = "Report";
    a.url = server.url(path);
    a.fileName = std::move(fileName);
    a.fileSize = size;
    return a;
  }
  // Returns the encrypted bytes as a string because a response body is one. The code given here
  // need not be the fixture's, which is how a test gets a body the transfer can't open.
  static std::string sealed(const std::string& plain, const std::string& code) {
    const auto bytes = ZelCore::CryptoUtils::encryptData(
        std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), code);
    return {bytes.begin(), bytes.end()};
  }
  fs::path download(const ZelCore::Attachment& a) { return awaitBlocking(transfer->download(a, {})); }
  // A missing folder counts as empty, since a download may fail before the folder is made.
  // Existence is asked first because fs::is_empty throws for a missing path. The folder name has
  // to match the one the transfer uses, or the check would look at nothing.
  bool workFolderEmpty() const {
    const fs::path work = cache / "attachment-downloads";
    return !fs::exists(work) || fs::is_empty(work);
  }
};

TEST_F(AttachmentTransferTest, PlainAndSealedBodiesAreSavedOpenAndNamesStayInDownloads) {
  const std::string plain = "quarterly numbers";
  server.route("GET", "/plain", TestResponse::bytes(plain, "application/pdf"));
  server.route("GET", "/sealed", TestResponse::bytes(sealed(plain, "correct horse"), "application/octet-stream"));
  struct Row {
    const char* name;
    std::string path;
    std::optional<std::string> fileName;
    std::string savedAs;
  };
  // The rows share one Downloads folder. The first saves report.pdf, so the second, with the same
  // file name, becomes "report 1.pdf"; swapping them would break both expectations. In "../x" the
  // slash turns into a hyphen, and "..-x" is then an ordinary name instead of a step to the
  // parent.
  const Row rows[] = {
      {"a plain body of the announced size", "/plain", "report.pdf", "report.pdf"},
      {"a sealed body opens with the code", "/sealed", "report.pdf", "report 1.pdf"},
      {"a parent reference stays one name", "/plain", "../x", "..-x"},
      {"a folder separator stays one name", "/plain", "a/b", "a-b"},
      {"without a file name the address's last component", "/plain", std::nullopt, "plain"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorded size is 17 for each row, the length of the plain text. The plain route's body
    // has just that length, while the sealed one is longer by what encryption adds.
    const fs::path saved = download(attachment(row.path, row.fileName, static_cast<std::int64_t>(plain.size())));
    EXPECT_EQ(saved, downloads / row.savedAs);
    EXPECT_EQ(saved.parent_path(), downloads);
    EXPECT_EQ(read(saved), plain);
    EXPECT_TRUE(workFolderEmpty());
  }
}

TEST_F(AttachmentTransferTest, FailuresKeepNothingAndSaySo) {
  const std::string plain = "quarterly numbers";
  // Sealed with a code the fixture doesn't hold, so the row with "correct horse" reaches
  // decryption and fails there, while the row without a code fails for lack of one.
  server.route("GET", "/sealed", TestResponse::bytes(sealed(plain, "another code"), "application/octet-stream"));
  struct Row {
    const char* name;
    std::string path;
    std::optional<std::string> code;
    AttachmentTransferError::Case expected;
    // Compared with the error's text as a whole: nullopt demands that the error has no text for
    // the user, it doesn't mean "not checked".
    std::optional<std::string> description;
  };
  const Row rows[] = {
      {"a missing object", "/missing", "correct horse", AttachmentTransferError::Case::fetchFailed, std::nullopt},
      {"a wrong code", "/sealed", "correct horse", AttachmentTransferError::Case::decryptionFailed,
       "Could not decrypt with your recovery code"},
      {"no code here", "/sealed", std::nullopt, AttachmentTransferError::Case::noRecoveryCode,
       "No recovery code on this computer"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The transfer's callback returns this member at the time it is asked, so the same transfer
    // sees the new code in the next download.
    recoveryCode = row.code;
    try {
      download(attachment(row.path, "report.pdf", static_cast<std::int64_t>(plain.size())));
      // ADD_FAILURE records the failure without leaving the test, so the checks for leftover files
      // below still run.
      ADD_FAILURE() << "the download succeeded";
    } catch (const AttachmentTransferError& error) {
      EXPECT_EQ(error.kind(), row.expected);
      EXPECT_EQ(error.userDescription(), row.description);
    }
    EXPECT_FALSE(fs::exists(downloads / "report.pdf"));
    EXPECT_TRUE(workFolderEmpty());
  }
  // Only web addresses are fetched, and a file only from the storage's download addresses: a
  // synced record naming another host reaches nothing.
  const int requests = static_cast<int>(server.requests().size());
  for (const std::string url : {"file:///etc/passwd", "http://127.0.0.2:9/report.pdf", "https://elsewhere.example/x"}) {
    SCOPED_TRACE(url);
    auto foreign = attachment("/x", "x", std::nullopt);
    // Replaces the server address that attachment() filled in. The first address has no web
    // scheme; the other two have one but don't start with the server's address, which is what the
    // fixture's isDownloadAddress demands.
    foreign.url = url;
    for (const bool previewing : {false, true}) {
      try {
        if (previewing) (void)awaitBlocking(transfer->preview(foreign));
        else download(foreign);
        ADD_FAILURE() << "the address was fetched";
      } catch (const AttachmentTransferError& error) {
        EXPECT_EQ(error.kind(), AttachmentTransferError::Case::unsupportedAddress);
      }
    }
  }
  EXPECT_EQ(static_cast<int>(server.requests().size()), requests);
}

TEST_F(AttachmentTransferTest, ANameTakenMeanwhileIsNeverReplaced) {
  server.route("GET", "/plain", TestResponse::bytes("new", "text/plain"));
  // An ofstream doesn't create folders, so Downloads must exist before the two files are put
  // there. Each stream is a temporary that closes at the end of its statement, so the contents are
  // on disk before the download starts.
  fs::create_directories(downloads);
  std::ofstream(downloads / "notes.txt") << "mine";
  std::ofstream(downloads / "notes 1.txt") << "mine too";
  const fs::path saved = download(attachment("/plain", "notes.txt", 3));
  // Both the plain name and number 1 are taken, so the first free number is 2.
  EXPECT_EQ(saved, downloads / "notes 2.txt");
  EXPECT_EQ(read(downloads / "notes.txt"), "mine");
  EXPECT_EQ(read(downloads / "notes 1.txt"), "mine too");
  EXPECT_EQ(read(saved), "new");
}

TEST_F(AttachmentTransferTest, PreviewsAreFreshPrivateCopiesAndFailuresWriteNothing) {
  const std::string plain = "line one\nline two\n";
  server.route("GET", "/sealed", TestResponse::bytes(sealed(plain, "correct horse"), "application/octet-stream"));
  const auto a = attachment("/sealed", "notes.txt", static_cast<std::int64_t>(plain.size()));
  const fs::path first = awaitBlocking(transfer->preview(a));
  const fs::path second = awaitBlocking(transfer->preview(a));
  EXPECT_NE(first, second);  // never reused: each preview fetches again
  EXPECT_EQ(server.requestCount("/sealed"), 2u);
  EXPECT_EQ(read(first), plain);
  // Each preview sits in a folder of its own directly under the preview root, hence two steps up.
  EXPECT_EQ(first.parent_path().parent_path(), transfer->previewRoot());
  struct stat info {};
  ASSERT_EQ(::stat(first.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: the owner alone may read and
  // write the file, and the folder below, with 0700, can be entered by the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(first.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  EXPECT_THROW(awaitBlocking(transfer->preview(attachment("/missing", "x.txt", std::nullopt))), AttachmentTransferError);
  AttachmentLocalCopies::removeAll(cache);
  EXPECT_FALSE(fs::exists(transfer->previewRoot()));
}

// Files larger than a piece are opened and copied a piece at a time: what arrives in Downloads is
// the whole file, and a sealed file altered anywhere keeps nothing.
TEST_F(AttachmentTransferTest, LargeFilesAreOpenedAPieceAtATime) {
  std::string plain((1 << 20) + 77, '\0');  // more than one piece of 1 MiB
  // The pattern repeats every 251 bytes, which doesn't divide 1 MiB, so the pieces differ: byte 0
  // is 0, while the first byte of the second piece is 39 (1048576 leaves 149, and 149 * 7 leaves
  // 39). A piece written twice or out of order would show.
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 % 251);
  const std::string seal = sealed(plain, "correct horse");
  std::string altered = seal;
  // Flips a single bit in the middle of the sealed bytes; the length stays the same, so only
  // opening the file can reveal the change.
  altered[altered.size() / 2] ^= 1;
  server.route("GET", "/plain", TestResponse::bytes(plain, "application/pdf"));
  server.route("GET", "/sealed", TestResponse::bytes(seal, "application/octet-stream"));
  server.route("GET", "/altered", TestResponse::bytes(altered, "application/octet-stream"));
  const auto size = static_cast<std::int64_t>(plain.size());
  struct Row {
    const char* name;
    std::string path;
    std::optional<std::int64_t> size;
    std::optional<std::string> saved;  // none: the download fails as the record can't be opened
  };
  // The last two rows fetch the same altered bytes. With a recorded size the download fails;
  // without one the body is saved as it came, so the expected contents are the altered sealed
  // bytes and not the plain ones.
  const Row rows[] = {
      {"plain", "/plain", size, plain},
      {"sealed", "/sealed", size, plain},
      {"sealed, no size recorded", "/sealed", std::nullopt, plain},
      {"plain, no size recorded", "/plain", std::nullopt, plain},
      {"altered", "/altered", size, std::nullopt},
      {"altered, no size recorded: kept as fetched", "/altered", std::nullopt, altered},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Frees the name big.bin for each row. Otherwise later rows would be saved under numbered
    // names, and the altered row would find a file left by an earlier one.
    fs::remove_all(downloads);
    const auto a = attachment(row.path, "big.bin", row.size);
    if (row.saved) {
      EXPECT_EQ(read(download(a)), *row.saved);
    } else {
      try {
        download(a);
        ADD_FAILURE() << "the download succeeded";
      } catch (const AttachmentTransferError& error) {
        EXPECT_EQ(error.kind(), AttachmentTransferError::Case::decryptionFailed);
      }
      EXPECT_FALSE(fs::exists(downloads / "big.bin"));
    }
    EXPECT_TRUE(workFolderEmpty());
  }
}

// A preview holds at most the sealed form of 5 MiB: a longer announced reply is refused before its
// body, and a compressed one is cut off as it expands, before it has all arrived.
TEST_F(AttachmentTransferTest, APreviewNeverHoldsMoreThanItsLimit) {
  // The largest body a preview accepts: a file of exactly the preview limit plus what sealing
  // adds. One byte more, as in the first row, is too long.
  const auto limit = static_cast<std::size_t>(AttachmentTransfer::previewLimit) + AttachmentTransfer::sealOverhead;
  const TestResponse bomb = TestResponse::gzipped(std::string(64 * 1024 * 1024, '\0'), "text/plain");
  struct Row {
    const char* name;
    TestResponse reply;
  };
  // Both replies stall, so a transfer that waited for the end couldn't give the expected answer.
  // The first sends no body byte, leaving just the announced length to judge by. The second stops
  // halfway through the compressed bytes, which already expand to about 32 MiB of the 64.
  const Row rows[] = {
      {"a long reply", TestResponse::bytes(std::string(limit + 1, 'x'), "text/plain").stallingAfter(0)},
      {"a compressed bomb", TestResponse(bomb).stallingAfter(bomb.body.size() / 2)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.route("GET", "/big", row.reply);
    try {
      awaitBlocking(transfer->preview(attachment("/big", "big.txt", std::nullopt)));
      ADD_FAILURE() << "the preview was made";
    } catch (const AttachmentTransferError& error) {
      EXPECT_EQ(error.kind(), AttachmentTransferError::Case::tooLarge) << error.what();
    }
    // The preview root may have been created, but must then hold nothing.
    EXPECT_FALSE(fs::exists(transfer->previewRoot()) && !fs::is_empty(transfer->previewRoot()));
  }
}

TEST(AttachmentNames, SafeNamesAndFreeNames) {
  struct Row {
    std::string name;
    std::string id;
    std::string safe;
  };
  // Separators become hyphens and control characters are dropped. An empty name, "." or ".." gives
  // way to the id, which is cleaned the same way ("../.." becomes "..-.."); if the id is empty as
  // well, the name is "attachment".
  const Row rows[] = {
      {"report.pdf", "A1", "report.pdf"},
      {"../x", "A1", "..-x"},
      {"a/b:c", "A1", "a-b-c"},
      {"bell\x07\nname.txt", "A1", "bellname.txt"},
      {"", "A1", "A1"},
      {".", "A1", "A1"},
      {"..", "../..", "..-.."},
      {"..", "", "attachment"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AttachmentTransfer::safeFileName(row.name, row.id), row.safe);
  }
  const std::string longName = std::string(300, 'a') + ".pdf";
  const std::string cut = AttachmentTransfer::safeFileName(longName, "A1");
  // The 304 bytes are cut to 255 in the base, leaving 251 letters and the whole ".pdf".
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with(".pdf"));

  const fs::path folder = "/d";
  EXPECT_EQ(AttachmentTransfer::freeName(folder, "photo.png", 2), fs::path("/d/photo 2.png"));
  // The number goes before the last extension only, so ".tar" counts as part of the base.
  EXPECT_EQ(AttachmentTransfer::freeName(folder, "archive.tar.gz", 1), fs::path("/d/archive.tar 1.gz"));
  EXPECT_EQ(AttachmentTransfer::freeName(folder, "notes", 1), fs::path("/d/notes 1"));
  EXPECT_TRUE(AttachmentTransfer::isWebAddress("HTTPS://example.org"));
  EXPECT_FALSE(AttachmentTransfer::isWebAddress("javascript:alert(1)"));
}

TEST(AttachmentNames, NumberedFreeNamesOfLongNamesStayWithinTheNameLimit) {
  const std::string e = "\xC3\xA9";  // é, two bytes
  auto repeat = [](const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  struct Row {
    const char* name;
    std::string file;
    int counter;
    std::string free;
  };
  // The limit is 255 bytes, not letters. 251 + 4 bytes are full, so " 1" costs two letters (249 +
  // 2 + 4) and " 12" three. With é, 250 + 2 + 4 is one byte over; cutting one byte would split a
  // letter, so two go and 254 remain. In the last row the base is the single "a" and can't give
  // two bytes, so the name is cut at its end as if it had no extension.
  const Row rows[] = {
      {"short names only get the number", "photo.png", 1, "photo 1.png"},
      {"a cut name loses as much of its base as the number needs", std::string(251, 'a') + ".pdf", 1,
       std::string(249, 'a') + " 1.pdf"},
      {"two digits", std::string(251, 'a') + ".pdf", 12, std::string(248, 'a') + " 12.pdf"},
      {"no extension", std::string(255, 'a'), 3, std::string(253, 'a') + " 3"},
      {"the cut falls inside a letter: the whole letter goes", repeat(e, 125) + ".pdf", 1, repeat(e, 124) + " 1.pdf"},
      {"an extension too long to keep with the number", "a." + std::string(253, 'x'), 1,
       "a." + std::string(251, 'x') + " 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto free = AttachmentTransfer::freeName("/d", row.file, row.counter);
    EXPECT_EQ(free, fs::path("/d") / row.free);
    EXPECT_LE(free.filename().string().size(), 255u);
  }
}

}  // namespace
}  // namespace Vorna
