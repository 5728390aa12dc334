// File storage's replies and addresses: the first byte picks the reader (an upload's or a
// metadata reply, a listing, a download address to check), the rest is the input. A reply reads
// to an object with a name, or a page, or fails with JsonError; an address that passes
// isDownloadURL is of the storage's own scheme, host and bucket.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Cloud/Storage.hpp"
#include "platform/Cloud/StorageObject.hpp"

namespace {

using Vorna::Fuzz::check;

Platform::Json parsed(std::string_view text) { return Platform::Json::parse(text, nullptr, false); }

void readObject(std::string_view body) {
  try {
    const auto object = Platform::Cloud::StorageObject::decode(parsed(body));
    check(!object.name.empty(), "an object has a name");
    check(object.size >= 0, "a size is never negative");
  } catch (const Platform::JsonError&) {
  }
}

void readListing(std::string_view body) {
  try {
    const auto page = Platform::Cloud::StorageListPage::decode(parsed(body));
    check(!page.nextPageToken || !page.nextPageToken->empty(), "a next page token is never empty");
  } catch (const Platform::JsonError&) {
  }
}

void readAddress(std::string_view url) {
  Platform::Cloud::CloudConfiguration configuration;
  configuration.storageURL = "https://files.example.com";
  configuration.storageBucket = "bucket";
  const Platform::Cloud::Storage storage({configuration, nullptr, nullptr, nullptr});
  if (storage.isDownloadURL(url)) {
    std::string lowered(url.substr(0, 25));
    for (auto& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    check(lowered.starts_with("https://files.example.com"), "a download address is the storage's own");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr Vorna::Fuzz::Reader readers[] = {readObject, readListing, readAddress};
  Vorna::Fuzz::readWithPicked(data, size, readers);
  return 0;
}
