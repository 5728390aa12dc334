#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class MeetingOverlayPresenter;

struct MeetingOverlayPresenterKey {
  using Value = std::shared_ptr<MeetingOverlayPresenter>;
  static constexpr std::string_view name = "meetingOverlayPresenter";
  // The card in a notch panel; tests record cards as shown and draw them nowhere.
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
