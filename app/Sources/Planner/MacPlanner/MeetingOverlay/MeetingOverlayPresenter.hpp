#pragma once

// What shows the pre-meeting card: the manager asks it to show a meeting, to refresh what it shows
// and to take the card down; the card's dismiss and tap come back through the two callbacks. The
// key "meetingOverlayPresenter" holds the program's one presenter.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayPresenterKey.hpp"
#include "core/Sources/Models/Event.hpp"

namespace Vorna {

class MeetingOverlayPresenter {
 public:
  virtual ~MeetingOverlayPresenter() = default;
  // Shows the card for the meeting (again, when it is up), on the screen the user works on.
  virtual void show(const ZelCore::Event& event) = 0;
  // Replaces what the card shows without showing it.
  virtual void update(const ZelCore::Event& event) = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;

  std::function<void(const std::string&)> onDismiss;
  std::function<void(const std::string&)> onTapEvent;
  std::function<void(const ZelCore::Event&)> onJoin;
};

}  // namespace Vorna
