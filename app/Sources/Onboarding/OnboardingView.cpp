/*
 * Shows the page that belongs to the current onboarding stage. A binding watches the stage in the
 * store and passes each value to page_, together with makePage() as the builder of that page. The
 * pages send their actions through the same store, so a click on the welcome page changes the
 * stage and comes back here as a page swap.
 */
#include "app/Sources/Onboarding/OnboardingView.hpp"

#include <QPainter>

#include "app/Sources/Onboarding/NotificationPreferencesOnboardingView.hpp"
#include "app/Sources/Onboarding/OnboardingWelcomeView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double welcomePadding = 48;
}  // namespace

OnboardingView::OnboardingView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The store reference is filled before the binding below reads the stage through it. There is
  // nothing on screen to animate yet, hence no transaction.
  store_.replace(props_.store, UI::Transaction::none());
  // The colour is resolved inside the painter, so each repaint uses the one that holds at that
  // time.
  UI::Box::make(this, vstack({.spacing = 0}, page_.item().align(UI::Alignment::fill).maxSize(UI::infinity, UI::infinity))
                          .background([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::background())); }));
  host_.bind(store_, [](const OnboardingFeature::State& s) { return s.stage; },
             [this](OnboardingStage stage, const UI::Transaction& tx) {
               page_.show(stage, [this, stage] { return makePage(stage); }, tx);
             });
}

// Both copies of the store need the update: store_ feeds the stage binding, and props_ feeds the
// pages that makePage() builds from then on.
void OnboardingView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

// Each page sits inside a plain wrapper widget, which lets the stage decide its own margins while
// page_ treats both alike. The caller owns the result.
std::unique_ptr<QWidget> OnboardingView::makePage(OnboardingStage stage) const {
  using namespace UI::Build;
  auto page = std::make_unique<QWidget>();
  switch (stage) {
    // The welcome page fills the window inside its padding. It receives maxFrameWidth as a prop
    // because it limits only its button, not the whole page.
    case OnboardingStage::welcome: {
      OnboardingWelcomeView* welcome = nullptr;
      UI::Box::make(page.get(), vstack({.spacing = 0}, control(welcome, OnboardingWelcomeView::Props{
                                                                            .maxFrameWidth = props_.maxFrameWidth,
                                                                            .store = props_.store})
                                                           .align(UI::Alignment::fill)
                                                           .maxSize(UI::infinity, UI::infinity))
                                        .padding(welcomePadding));
      break;
    }
    // Here the page as a whole is limited to maxFrameWidth, 400 by default, and the spacers on
    // both sides take up the rest of the width.
    case OnboardingStage::notificationPreferences: {
      NotificationPreferencesOnboardingView* preferences = nullptr;
      UI::Box::make(page.get(),
                    hstack({},
                           spacer(),
                           control(preferences, NotificationPreferencesOnboardingView::Props{.store = props_.store})
                               .maxSize(props_.maxFrameWidth, UI::infinity)
                               .align(UI::Alignment::fill)
                               .padding(UI::Edges::vertical, ZelCore::SpacingManager::large),
                           spacer()));
      break;
    }
  }
  return page;
}

}  // namespace Vorna
