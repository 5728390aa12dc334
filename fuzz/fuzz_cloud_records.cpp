// The cloud record codecs on any document: the first byte picks the collection's codec (or the
// escrow key item's reader), the rest is a document from the wire. What reads writes back equal
// and reads again to the same record; a bad document is refused with JsonError, nothing else. The
// recovery code escrow of a profile is opened with a fixed key: it opens or is refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Sources/Data/Firebase/FirestoreClients/UsageDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoDocument.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Cloud/ProtoCodec.hpp"

namespace {

using namespace Platform::Cloud;
using Vorna::Fuzz::check;

bool parse(std::string_view bytes, Map& fields) {
  google::firestore::v1::Document document;
  if (!document.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return false;
  fields = ProtoCodec::decodeFields(document.fields());
  return true;
}

void readProfile(std::string_view bytes) {
  Map fields;
  if (!parse(bytes, fields)) return;
  try {
    const auto info = Vorna::UserInfoDocument::decode(fields);
    const auto written = Vorna::UserInfoDocument::encode(info);
    check(Vorna::UserInfoDocument::decode(written) == info, "a written profile reads back the same");
    if (info.recoveryCode) {
      static const auto key = ZelCore::CryptoUtils::symmetricKey("fuzz-password");
      try {
        (void)ZelCore::CryptoUtils::decryptString(*info.recoveryCode, key);
      } catch (const std::exception&) {
        // refused: the escrow of another password or no escrow at all
      }
    }
  } catch (const Platform::JsonError&) {
  }
}

void readUsage(std::string_view bytes) {
  Map fields;
  if (!parse(bytes, fields)) return;
  try {
    const auto usage = Vorna::UsageDocument::decode(fields);
    const auto again = Vorna::UsageDocument::decode(usage.encode());
    check(again.encode() == usage.encode(), "a written usage document reads back the same");
  } catch (const Platform::JsonError&) {
  }
}

void readApiKey(std::string_view bytes) {
  Map fields;
  if (!parse(bytes, fields)) return;
  try {
    (void)Vorna::ApiKeyDocument::decode(fields);
  } catch (const Platform::JsonError&) {
  }
}

void readEscrowKeyItem(std::string_view text) {
  const auto key = Vorna::KeychainHelper::parseEscrowKey(text);
  bool hex = text.size() == 64;
  for (const char c : text) {
    hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
  }
  check(key.has_value() == hex, "an item is a key exactly when it is 64 hex digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr Vorna::Fuzz::Reader readers[] = {readProfile, readUsage, readApiKey, readEscrowKeyItem};
  Vorna::Fuzz::readWithPicked(data, size, readers);
  return 0;
}
