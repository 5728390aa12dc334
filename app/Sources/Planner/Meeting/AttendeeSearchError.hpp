#pragma once

namespace Vorna {

// Why a people search failed: for no reason the user can act on, or because the Google account
// must be signed in again (the suggestion lists then offer to reconnect).
enum class AttendeeSearchError { generic, needsReconnect };

}  // namespace Vorna
