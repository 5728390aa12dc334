// Records as JSON from exports, the cloud and the data folder's files: the input's first byte picks
// the decoder, the rest is the document. A decode gives a value or throws Platform::JsonError, and
// a decoded value's own JSON decodes to an equal value (for the stored forms, whose equality is
// their identity, to the same JSON).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "app/Sources/Data/Models/UserInfo.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/EventRecurrence.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserTag.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Notifications/PendingNotification.hpp"

namespace {

using Platform::Json;
using Vorna::Fuzz::check;

enum class Equality { value, json };

template <class Record>
void roundTrip(const Json& json, Equality equality) {
  std::optional<Record> record;
  try {
    record.emplace(Record::decode(json));
  } catch (const Platform::JsonError&) {
    return;  // refused with the reader's own error
  }
  const Json written = record->toJson();
  const auto again = Record::decode(written);
  if (equality == Equality::value) {
    check(again == *record, "a decoded record's JSON decodes to an equal record");
  }
  check(again.toJson() == written, "a decoded record's JSON is stable");
}

using Decoder = void (*)(const Json&);
template <class Record, Equality equality>
void decoder(const Json& json) {
  roundTrip<Record>(json, equality);
}

constexpr Decoder decoders[] = {
    decoder<ZelCore::TaskDo, Equality::value>,
    decoder<ZelCore::Project, Equality::value>,
    decoder<ZelCore::ProjectSection, Equality::value>,
    decoder<ZelCore::Area, Equality::value>,
    decoder<ZelCore::UserTag, Equality::value>,
    decoder<ZelCore::Recurrence, Equality::value>,
    decoder<ZelCore::EventRecurrence, Equality::value>,
    decoder<Vorna::Streak, Equality::value>,
    decoder<Vorna::DailyProgress, Equality::value>,
    decoder<Vorna::UserInfo, Equality::value>,
    decoder<Vorna::SDSchemaV1::SDTaskDo, Equality::json>,
    decoder<Vorna::SDSchemaV1::SDProject, Equality::json>,
    decoder<Vorna::SDSchemaV1::SDProjectSection, Equality::json>,
    decoder<Vorna::SDSchemaV1::SDArea, Equality::json>,
    decoder<Vorna::SDSchemaV1::SDUserTag, Equality::json>,
    decoder<Platform::PendingNotification, Equality::value>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto input = Vorna::Fuzz::text(data, size);
  if (input.empty()) return 0;
  const auto pick = static_cast<std::uint8_t>(input[0]) % std::size(decoders);
  input.remove_prefix(1);
  Json json;
  try {
    json = Platform::parseJson(input);
  } catch (const Platform::JsonError&) {
    return 0;
  }
  decoders[pick](json);
  return 0;
}
