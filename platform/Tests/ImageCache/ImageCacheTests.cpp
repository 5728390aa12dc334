// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/HttpTestServer/AwaitBlocking.hpp"
// clang-format off
#include <gmock/gmock.h>
// clang-format on

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <chrono>
#include <filesystem>

#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/ImageCache/ImageCache.hpp"

namespace Platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Testing::awaitBlocking;

// A small PNG whose pixels differ per seed, so that images can be told apart and have a size.
std::string png(int seed, int side = 8) {
  // ARGB32 stores plain 8-bit channels, so the PNG gives the same pixels back.
  QImage image(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    // The modulo keeps each channel in the 0 to 255 that QColor takes. The pixel at (1, 1) is (48,
    // 54, 8) for seed 1 and (59, 55, 15) for seed 2.
    for (int x = 0; x < side; ++x) image.setPixelColor(x, y, QColor((x * 37 + seed * 11) % 256, (y * 53 + seed) % 256, (x * y + seed * 7) % 256));
  }
  // The buffer writes into this array through a pointer, so the array is declared first and
  // outlives it.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Throws when the folder does not exist, so callers need a cache that has stored something, or
// must check first.
std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> result;
  for (const auto& entry : fs::directory_iterator(folder)) result.push_back(entry.path());
  return result;
}

// Stands in for waiting: moves every file's time back by the same amount, which keeps the gaps
// between files as they were.
void age(const fs::path& folder, std::chrono::hours by) {
  for (const auto& path : entries(folder)) fs::last_write_time(path, fs::last_write_time(path) - by);
}

class ImageCacheTest : public ::testing::Test {
 protected:
  HttpTestServer server;
  HttpClient client;
  // A folder of its own per test, so that repeated and parallel runs see only their entries.
  fs::path folder = ImageCache::defaultFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();

  // A folder left by an earlier run would answer from disk and throw off the request counts.
  void SetUp() override { fs::remove_all(folder); }
  // Caches made in one test share the folder but not their memory, so a second one acts like a
  // restarted program.
  ImageCache makeCache() { return ImageCache(client, folder); }

  // Registers the bytes as a PNG at the path and returns the full address to ask the cache for.
  std::string serve(const std::string& path, const std::string& bytes) {
    server.route("GET", path, TestResponse::bytes(bytes, "image/png"));
    return server.url(path);
  }
};

TEST_F(ImageCacheTest, ServesFromMemoryThenFromDiskAcrossInstances) {
  const std::string url = serve("/a.png", png(1));
  {
    ImageCache cache = makeCache();
    // cachedImage() looks in memory and does not fetch: it is empty here, and again for the fresh
    // instance below although the file is on disk by then.
    EXPECT_FALSE(cache.cachedImage(url).has_value());
    const QImage first = awaitBlocking(cache.image(url));
    EXPECT_EQ(first.size(), QSize(8, 8));
    const QImage second = awaitBlocking(cache.image(url));
    EXPECT_EQ(second, first);
    EXPECT_EQ(cache.cachedImage(url), first);
    // Two loads, one request: the second image came from the cache.
    EXPECT_EQ(server.requestCount("/a.png"), 1u);
  }
  ImageCache fresh = makeCache();
  EXPECT_FALSE(fresh.cachedImage(url).has_value());
  EXPECT_EQ(awaitBlocking(fresh.image(url)).size(), QSize(8, 8));
  // Still one request, so the new instance read the file the first one wrote.
  EXPECT_EQ(server.requestCount("/a.png"), 1u);
  EXPECT_EQ(entries(folder).size(), 1u);
}

TEST_F(ImageCacheTest, ExpiredDiskEntriesAreFetchedAnew) {
  const std::string url = serve("/old.png", png(2));
  (void)awaitBlocking(makeCache().image(url));
  EXPECT_EQ(server.requestCount("/old.png"), 1u);

  // No limits are set in this test, so the default age applies. It must lie between these two
  // steps: 29 days is still served from disk, 31 is not.
  age(folder, std::chrono::hours(24 * 29));
  (void)awaitBlocking(makeCache().image(url));  // 29 days: still fresh, and now renewed
  EXPECT_EQ(server.requestCount("/old.png"), 1u);

  age(folder, std::chrono::hours(24 * 31));
  (void)awaitBlocking(makeCache().image(url));
  EXPECT_EQ(server.requestCount("/old.png"), 2u);
}

TEST_F(ImageCacheTest, EvictsTheLeastRecentlyUsedBeyondTheSizeLimit) {
  std::vector<std::string> urls;
  std::uint64_t oneEntry = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string bytes = png(10 + i, 16);
    // PNG sizes vary with the pixels, so the largest one is the measure: three times that has room
    // for any three of the images.
    oneEntry = std::max<std::uint64_t>(oneEntry, bytes.size());
    urls.push_back(serve("/img" + std::to_string(i) + ".png", bytes));
  }
  ImageCache cache = makeCache();
  cache.setDiskLimits(oneEntry * 3, std::chrono::days(30));
  for (int i = 0; i < 3; ++i) {
    (void)awaitBlocking(cache.image(urls[static_cast<std::size_t>(i)]));
    // Runs after each load and moves all files so far, so the images end up 3, 2 and 1 hours old.
    // Without it the times could be too close to tell which was used least recently.
    age(folder, 1h);  // every earlier entry is an hour older than the next
  }
  // Nothing may have been evicted yet, or the fourth image would not be what forces it.
  ASSERT_EQ(entries(folder).size(), 3u);

  (void)awaitBlocking(cache.image(urls[3]));
  std::uint64_t total = 0;
  for (const auto& path : entries(folder)) total += fs::file_size(path);
  EXPECT_LE(total, oneEntry * 3);

  // The oldest went: a new instance must fetch it again, but not the newest.
  ImageCache fresh = makeCache();
  (void)awaitBlocking(fresh.image(urls[3]));
  (void)awaitBlocking(fresh.image(urls[0]));
  // Image 3 was found on disk and kept its single request; image 0 had been evicted and needed a
  // second one.
  EXPECT_EQ(server.requestCount("/img3.png"), 1u);
  EXPECT_EQ(server.requestCount("/img0.png"), 2u);
}

TEST_F(ImageCacheTest, FailuresGiveTheFallbackAndStoreNothing) {
  server.route("GET", "/missing.png", TestResponse::withStatus(404, "no"));
  server.route("GET", "/page.png", TestResponse::bytes("<html>not an image</html>", "text/html"));
  ImageCache cache = makeCache();
  // The placeholder and the fallback differ in size and colour, so a comparison shows which of
  // them shown() picked.
  QImage placeholder(1, 1, QImage::Format_ARGB32);
  placeholder.fill(Qt::gray);
  QImage fallback(2, 2, QImage::Format_ARGB32);
  fallback.fill(Qt::red);

  // A RemoteImage that was never loaded is not yet a failure, so it shows the placeholder.
  EXPECT_EQ(RemoteImage{}.shown(placeholder, fallback), placeholder);
  // One fails by its status, the other arrives with success but does not decode. load() reports
  // both as a phase and does not throw.
  for (const char* path : {"/missing.png", "/page.png"}) {
    SCOPED_TRACE(path);
    const RemoteImage result = awaitBlocking(cache.load(server.url(path)));
    EXPECT_EQ(result.phase, RemoteImage::Phase::failed);
    EXPECT_EQ(result.shown(placeholder, fallback), fallback);
  }
  // image() throws where load() gives a phase, and the kind tells bad bytes from a failed
  // transfer.
  try {
    (void)awaitBlocking(cache.image(server.url("/page.png")));
    FAIL() << "bytes that are no image must not decode";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::decode);
  }
  // The cache may not have made the folder at all, which is fine too; the first check keeps
  // entries() from throwing then.
  EXPECT_FALSE(fs::exists(folder) && !entries(folder).empty());

  // A failed address is not asked for again at the next showing.
  const auto asked = [&](const std::string& path) {
    const auto recorded = server.requests();
    return std::count_if(recorded.begin(), recorded.end(), [&](const auto& r) { return r.path == path; });
  };
  // Compared with a count taken now, so it does not matter how many requests the first failure
  // took.
  const auto before = asked("/missing.png");
  EXPECT_EQ(awaitBlocking(cache.load(server.url("/missing.png"))).phase, RemoteImage::Phase::failed);
  EXPECT_EQ(asked("/missing.png"), before);

  // After the failures the same cache must still load a good address.
  const std::string url = serve("/ok.png", png(3));
  const RemoteImage loaded = awaitBlocking(cache.load(url));
  EXPECT_EQ(loaded.phase, RemoteImage::Phase::loaded);
  EXPECT_EQ(loaded.shown(placeholder, fallback).size(), QSize(8, 8));
}

}  // namespace
}  // namespace Platform
