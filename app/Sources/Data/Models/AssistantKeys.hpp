#pragma once

// The assistant's conversation and what it remembers of the user.

#include <string>

#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

// A streamed answer changes the thread every few milliseconds; its file is written at most every
// 250 ms, with the latest thread, and at quit.
inline constexpr auto aiChatThread =
    Platform::SharedKey<AIChatThread>::file("aiChatThread.json", &AIChatThread::empty, &appGroupFileURL)
        .coalescingWrites(std::chrono::milliseconds(250));
// Stored as a JSON string (quoted and escaped), not as bare text.
inline constexpr auto aiStaticUserMemory =
    Platform::SharedKey<std::string>::file("aiStaticUserMemory.txt", nullptr, &appGroupFileURL);

}  // namespace Vorna::SharedKeys

#define VORNA_ASSISTANT_KEY_VALUE_TYPES(X) X(Vorna::AIChatThread)

VORNA_ASSISTANT_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
