#pragma once

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Onboarding/OnboardingFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

// Onboarding in the main window: the page of the stage on the design background. The pages swap
// with the animation of the action that changed the stage.
class OnboardingView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    double maxFrameWidth = 400;
    Platform::Store<OnboardingFeature> store;
  };
  explicit OnboardingView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QWidget* page() const { return page_.currentWidget(); }

 private:
  std::unique_ptr<QWidget> makePage(OnboardingStage stage) const;

  Props props_;
  Platform::UI::StoreRef<OnboardingFeature> store_;
  Platform::UI::Slot<OnboardingStage> page_{*this};
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
