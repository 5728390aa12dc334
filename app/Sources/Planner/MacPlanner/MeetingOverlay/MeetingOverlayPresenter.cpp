#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayPresenter.hpp"

#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayNotchPresenter.hpp"

namespace Vorna {

namespace {

// Keeps the card's state without a window: what a presenter does on a system that has no panel.
class WindowlessPresenter final : public MeetingOverlayPresenter {
 public:
  void show(const ZelCore::Event&) override { visible_ = true; }
  void update(const ZelCore::Event&) override {}
  void hide() override { visible_ = false; }
  bool isVisible() const override { return visible_; }

 private:
  bool visible_ = false;
};

}  // namespace

MeetingOverlayPresenterKey::Value MeetingOverlayPresenterKey::liveValue() {
  return std::make_shared<MeetingOverlayNotchPresenter>();
}

MeetingOverlayPresenterKey::Value MeetingOverlayPresenterKey::testValue() { return std::make_shared<WindowlessPresenter>(); }

}  // namespace Vorna
