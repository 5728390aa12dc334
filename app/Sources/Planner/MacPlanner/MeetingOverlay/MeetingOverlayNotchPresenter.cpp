/*
 * Keeps the current meeting and replaces the card in the panel whenever something it shows may
 * have changed. Showing, updating and a colour scheme change all lead to render, which builds a
 * new card from candidate_ and the clock. The card's actions call back into this object, which
 * forwards tap and join as they are but takes the panel down before it reports a dismissal.
 */
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayNotchPresenter.hpp"

#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayNotchView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/NotchPanel.hpp"

namespace Vorna {

// An empty targetScreen is replaced by the panel's own choice, so targetScreen_ can be called
// without a check.
MeetingOverlayNotchPresenter::MeetingOverlayNotchPresenter(TargetScreen targetScreen)
    : targetScreen_(targetScreen ? std::move(targetScreen) : TargetScreen(&Platform::UI::NotchPanel::targetScreen)) {}

MeetingOverlayNotchPresenter::~MeetingOverlayNotchPresenter() = default;

Platform::UI::NotchPanel& MeetingOverlayNotchPresenter::ensurePanel() {
  if (!panel_) {
    panel_ = std::make_unique<Platform::UI::NotchPanel>(Platform::UI::NotchPanel::Style{
        .contentSize = QSizeF(MeetingOverlayNotchView::width, MeetingOverlayNotchView::height)});
    // Light and dark follow the desktop while the card is up.
    connect(&Platform::UI::DesktopSettings::shared(), &Platform::UI::DesktopSettings::colorSchemeChanged, this,
            [this] { refreshAppearance(); });
    // Must follow the assignment of panel_, since render does nothing without a panel.
    render();
  }
  return *panel_;
}

MeetingOverlayNotchView* MeetingOverlayNotchPresenter::card() const {
  return panel_ ? qobject_cast<MeetingOverlayNotchView*>(panel_->content()) : nullptr;
}

void MeetingOverlayNotchPresenter::render() {
  if (!panel_) return;
  auto style = panel_->style();
  style.background = Theme::resolve(ZelCore::DesignColor::overlayBackground(), panel_.get());
  panel_->setStyle(style);
  const Platform::Date now = Platform::DependencyValues::current().get<Platform::DateKey>()();
  MeetingOverlayNotchView::Props props{
      .candidate = candidate_,
      .now = now,
      .tapAction =
          [this](const std::string& id) {
            if (onTapEvent) onTapEvent(id);
          },
      .dismissAction = [this] { dismissCurrent(); },
      .joinAction =
          [this](const ZelCore::Event& event) {
            if (onJoin) onJoin(event);
          }};
  // The new card replaces the old one, so a pointer from card() must not be kept across a render.
  panel_->setContent(std::make_unique<MeetingOverlayNotchView>(std::move(props)));
  panel_->setWindowTitle(candidate_ ? MeetingOverlayNotchView::windowTitle(*candidate_) : QString());
}

void MeetingOverlayNotchPresenter::refreshAppearance() { render(); }

void MeetingOverlayNotchPresenter::update(const ZelCore::Event& event) {
  currentEventID_ = event.id;
  candidate_ = event;
  render();
}

void MeetingOverlayNotchPresenter::show(const ZelCore::Event& event) {
  // Sets the meeting first: on the first show there is no panel to render into yet, and
  // ensurePanel then builds the card from candidate_.
  update(event);
  Platform::UI::NotchPanel& panel = ensurePanel();
  // Without a screen the card counts as shown; the next meeting tries again.
  if (QScreen* screen = targetScreen_()) panel.expand(screen);
  visible_ = true;
}

void MeetingOverlayNotchPresenter::hide() {
  if (!visible_) return;
  visible_ = false;
  currentEventID_.reset();
  ensurePanel().collapse();
}

void MeetingOverlayNotchPresenter::dismissCurrent() {
  if (!currentEventID_) return;
  // Copied because the optional is reset below, before onDismiss gets the id. visible_ is false by
  // then too, so the callback finds the card down and may show another meeting.
  const std::string id = *currentEventID_;
  if (visible_) {
    currentEventID_.reset();
    visible_ = false;
    ensurePanel().collapse();
  }
  if (onDismiss) onDismiss(id);
}

}  // namespace Vorna
