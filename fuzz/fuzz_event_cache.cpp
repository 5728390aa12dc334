// The event cache's files as another program (or a broken disk) may leave them. The first byte
// chooses the file, the rest is its content: "allEvents.json" (even) or the archive warm-up's
// metadata (odd). Reading it through a fresh cache never fails: the cache is either empty, because
// the file does not decode, or holds the file's events once per occurrence in cache order. What was
// read, written again in the file's form, reads back equal.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"

namespace {

using Vorna::EventCacheManager;
using Vorna::Fuzz::check;

std::filesystem::path cacheFile() { return Vorna::Fuzz::privateHome() / "allEvents.json"; }
std::filesystem::path metadataFile() { return Vorna::Fuzz::privateHome() / "appleArchiveWarmupMetadata.json"; }

std::shared_ptr<EventCacheManager> freshCache() {
  EventCacheManager::Options options;
  options.eventCacheURL = cacheFile();
  options.archiveWarmupMetadataURL = metadataFile();
  return std::make_shared<EventCacheManager>(std::move(options));
}

void readEvents(Platform::TestMainLoop& loop, std::string_view bytes) {
  Vorna::Fuzz::writeFile(cacheFile(), bytes);
  const auto loaded = loop.runToCompletion(freshCache()->loadCachedEvents());
  std::vector<ZelCore::Event> decoded;
  bool decodes = true;
  try {
    decoded = EventCacheManager::decodeCacheFile(bytes);
  } catch (const std::exception&) {
    decodes = false;
  }
  if (!decodes) {
    check(loaded.empty(), "a file that does not decode reads as empty");
    return;
  }
  check(loaded.size() == ZelCore::uniqueByIdentity(decoded).size(), "every occurrence of the file is read once");
  for (std::size_t i = 1; i < loaded.size(); ++i) {
    check(!EventCacheManager::cacheOrder(loaded[i], loaded[i - 1]), "the events are in cache order");
  }
  check(EventCacheManager::decodeCacheFile(EventCacheManager::encodeCacheFile(loaded)) == loaded,
        "the events read, written again, read back equal");
}

void readMetadata(Platform::TestMainLoop& loop, std::string_view bytes) {
  Vorna::Fuzz::writeFile(metadataFile(), bytes);
  const auto metadata = loop.runToCompletion(freshCache()->loadWarmupMetadata());
  check(EventCacheManager::AppleArchiveWarmupMetadata::decode(metadata.toJson()) == metadata,
        "the metadata read, written again, reads back equal");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static_cast<void>(Vorna::Fuzz::privateHome());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Platform::TestMainLoop loop;
  const std::string_view bytes = Vorna::Fuzz::text(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    readEvents(loop, bytes);
  } else {
    readMetadata(loop, bytes);
  }
  return 0;
}
