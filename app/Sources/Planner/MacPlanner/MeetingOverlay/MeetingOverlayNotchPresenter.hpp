#pragma once

// The program's pre-meeting presenter: the card in a notch panel at the top of the screen the user
// works on. It keeps the meeting the card shows, rebuilds the card for each update (the status
// follows the clock) and for each change of the desktop's light or dark scheme, and makes the
// panel the first time it is needed. The card's join, tap and dismiss come back through the
// presenter's callbacks.

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayPresenter.hpp"
#include "core/Sources/Models/Event.hpp"

class QScreen;

namespace Platform::UI {
class NotchPanel;
}

namespace Vorna {

class MeetingOverlayNotchView;

class MeetingOverlayNotchPresenter final : public QObject, public MeetingOverlayPresenter {
  Q_OBJECT
 public:
  // The screen the card goes to; tests put a screen of their choice in its place.
  using TargetScreen = std::function<QScreen*()>;

  explicit MeetingOverlayNotchPresenter(TargetScreen targetScreen = {});
  ~MeetingOverlayNotchPresenter() override;

  void show(const ZelCore::Event& event) override;
  void update(const ZelCore::Event& event) override;
  void hide() override;
  bool isVisible() const override { return visible_; }
  // The card's dismiss: takes it down, then reports the meeting through onDismiss.
  void dismissCurrent();
  // Builds the card again in the panel's appearance (the desktop's scheme, or one pinned on it).
  void refreshAppearance();

  const std::optional<std::string>& currentEventID() const { return currentEventID_; }
  Platform::UI::NotchPanel* panel() const { return panel_.get(); }
  MeetingOverlayNotchView* card() const;

 private:
  Platform::UI::NotchPanel& ensurePanel();
  void render();

  TargetScreen targetScreen_;
  std::unique_ptr<Platform::UI::NotchPanel> panel_;
  std::optional<ZelCore::Event> candidate_;  // the card keeps its last meeting when hidden
  std::optional<std::string> currentEventID_;
  bool visible_ = false;
};

}  // namespace Vorna
