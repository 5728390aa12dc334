#pragma once

namespace Vorna {

// How far reading one person's calendar has come: nothing tried yet, the first read under way,
// the last read succeeded, or a read failed before any succeeded.
enum class ParticipantCalendarAccessStatus { unknown, probing, available, unavailable };

}  // namespace Vorna
