// The cloud record codecs on any document: the first byte picks the collection's codec (profiles,
// usage, service keys, tasks, projects, areas, tags, memories, chats, streaks, daily progress,
// deletions) or
// the escrow key item's reader; the rest is a document from the wire. What reads writes back
// equal; a bad document is refused with JsonError, nothing else. Sealed fields are opened with a
// fixed recovery code (the escrow with a fixed key): they open or are refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Sources/Data/Firebase/FirestoreClients/AIChatDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AIMemoryDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/DailyProgressDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/DeletionDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UsageDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoDocument.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Base/Json.hpp"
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

constexpr const char* fuzzCode = "fuzz-recovery-code";

// Reads a document with `decode`, writes it back with `encode` and reads that again: the second
// writing equals the first. `open` tries the fixed recovery code on what read.
template <class Decode, class Encode, class Open>
void roundTrip(std::string_view bytes, Decode decode, Encode encode, Open open) {
  Map fields;
  if (!parse(bytes, fields)) return;
  try {
    auto record = decode(fields);
    const Map written = encode(record);
    check(encode(decode(written)) == written, "what reads writes back equal");
    try {
      open(record);
    } catch (const std::exception&) {
      // sealed under another code, or not sealed text: refused, never applied
    }
  } catch (const Platform::JsonError&) {
  }
}

void readTask(std::string_view bytes) {
  roundTrip(bytes, Vorna::TaskDocument::decode, Vorna::TaskDocument::encode,
            [](ZelCore::TaskDo& task) { task.decryptFields(fuzzCode); });
}

void readProject(std::string_view bytes) {
  roundTrip(
      bytes, [](const Map& f) { return ZelCore::Project::decode(Vorna::RecordDocument::record(f, {"completionDate"})); },
      [](const ZelCore::Project& p) { return Vorna::RecordDocument::fields(p.toJson(), {"completionDate"}); },
      [](ZelCore::Project& p) { p.decryptFields(fuzzCode); });
}

void readArea(std::string_view bytes) {
  roundTrip(
      bytes, [](const Map& f) { return ZelCore::Area::decode(Vorna::RecordDocument::record(f, {})); },
      [](const ZelCore::Area& a) { return Vorna::RecordDocument::fields(a.toJson(), {}); },
      [](ZelCore::Area& a) { a.decryptFields(fuzzCode); });
}

void readTag(std::string_view bytes) {
  roundTrip(
      bytes, Vorna::TagDocument::decode, [](const Vorna::TagDocument& t) { return t.encode(); },
      [](Vorna::TagDocument& t) { t.decryptFields(fuzzCode); });
}

void readMemory(std::string_view bytes) {
  roundTrip(
      bytes, Vorna::AIMemoryDocument::decode, [](const Vorna::AIMemoryDocument& m) { return m.encode(); },
      [](Vorna::AIMemoryDocument& m) { m.decrypt(fuzzCode); });
}

void readChat(std::string_view bytes) {
  roundTrip(
      bytes, Vorna::AIChatDocument::decode, [](const Vorna::AIChatDocument& c) { return c.encode(); },
      [](Vorna::AIChatDocument& c) { c.decryptFields(fuzzCode); });
}

// Nothing in these two is sealed: the flag alone is cleared.
void readStreak(std::string_view bytes) {
  roundTrip(
      bytes, Vorna::StreakDocument::decode, [](const Vorna::StreakDocument& d) { return d.encode(); },
      [](Vorna::StreakDocument& d) { d.decryptFields(); });
}

void readDailyProgress(std::string_view bytes) {
  roundTrip(
      bytes, Vorna::DailyProgressDocument::decode, [](const Vorna::DailyProgressDocument& d) { return d.encode(); },
      [](Vorna::DailyProgressDocument& d) { d.decryptFields(); });
}

// Nothing is sealed; what reads writes back equal under the same owner.
void readDeletion(std::string_view bytes) {
  Map fields;
  if (!parse(bytes, fields)) return;
  try {
    const auto deletion = Vorna::DeletionDocument::decode(fields);
    const auto again = Vorna::DeletionDocument::decode(deletion.encode("fuzz-user"));
    check(again.encode("fuzz-user") == deletion.encode("fuzz-user"), "a written deletion reads back the same");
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
  static constexpr Vorna::Fuzz::Reader readers[] = {readProfile, readUsage, readApiKey, readEscrowKeyItem,
                                                    readTask,    readProject, readArea,  readTag,
                                                    readMemory,  readChat,    readStreak, readDailyProgress,
                                                    readDeletion};
  Vorna::Fuzz::readWithPicked(data, size, readers);
  return 0;
}
