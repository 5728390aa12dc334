// Records of the database's local store as leveldb hands them back: the first byte picks a queued
// write, a cached document, or a whole store holding the bytes as a record. A record either reads
// (and writes back to bytes that read equal) or is refused as data loss; a store holding a bad
// record is moved aside whole and a new one made, never read half.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <leveldb/db.h>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Cloud/CloudError.hpp"
#include "platform/Cloud/LocalStore.hpp"

namespace {

using namespace Platform::Cloud;
using Vorna::Fuzz::check;

bool queuedReads(std::string_view bytes) {
  try {
    const auto write = LocalStore::decodeQueued(7, std::string(bytes));
    const auto again = LocalStore::decodeQueued(7, LocalStore::encodeQueued(write));
    check(again.path == write.path && again.kind == write.kind && again.mask == write.mask &&
              again.mustExist == write.mustExist,
          "a queued write writes back equal");
    return true;
  } catch (const CloudError& error) {
    check(error.code() == CloudError::Code::dataLoss, "a bad queued write is data loss");
    return false;
  }
}

bool cachedReads(std::string_view bytes) {
  try {
    const auto document = LocalStore::decodeCached("tasks/t1", std::string(bytes));
    const auto again = LocalStore::decodeCached("tasks/t1", LocalStore::encodeCached(document));
    check(again.exists == document.exists && again.version == document.version &&
              again.updateTime == document.updateTime && again.fields.size() == document.fields.size(),
          "a cached document writes back equal");
    return true;
  } catch (const CloudError& error) {
    check(error.code() == CloudError::Code::dataLoss, "a bad cached document is data loss");
    return false;
  }
}

void readQueued(std::string_view bytes) { queuedReads(bytes); }
void readCached(std::string_view bytes) { cachedReads(bytes); }

void openStoreHolding(std::string_view bytes) {
  static int round = 0;
  const auto folder = Vorna::Fuzz::privateHome() / ("store-" + std::to_string(++round));
  const bool asQueue = !bytes.empty() && (static_cast<unsigned char>(bytes[0]) & 1);
  if (!bytes.empty()) bytes.remove_prefix(1);
  {
    LocalStore fresh(folder);  // writes the schema version
  }
  {
    leveldb::DB* raw = nullptr;
    check(leveldb::DB::Open(leveldb::Options(), folder.string(), &raw).ok(), "a made store opens");
    std::unique_ptr<leveldb::DB> db(raw);
    const std::string key = asQueue ? std::string("M\0\0\0\0\0\0\0\1", 9) : std::string("Dtasks/t1");
    db->Put(leveldb::WriteOptions(), key, std::string(bytes));
  }
  const bool good = asQueue ? queuedReads(bytes) : cachedReads(bytes);
  {
    LocalStore store(folder);
    check(store.movedAsideTo().has_value() == !good, "only a store with a bad record is moved aside");
    check(!good || !asQueue || store.queue().size() == 1, "a good queued record is read");
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  for (const auto& copy : LocalStore::movedAsideCopies(folder)) std::filesystem::remove_all(copy, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vorna::Fuzz::privateHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr Vorna::Fuzz::Reader readers[] = {readQueued, readCached, openStoreHolding};
  Vorna::Fuzz::readWithPicked(data, size, readers);
  return 0;
}
