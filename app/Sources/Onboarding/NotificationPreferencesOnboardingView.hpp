#pragma once

#include <vector>

#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Onboarding/OnboardingFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class AnimatedSwitch;
class ZelButton;
class ZelSelectorButton;

// The last page of onboarding: the morning overview switch, the default reminder offsets of
// calendar events, and Done. Each change is stored at once in its shared key; Done only ends
// onboarding.
class NotificationPreferencesOnboardingView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<OnboardingFeature> store;
  };
  // The offsets offered, in this order, with their symbols.
  struct Offer {
    EventNotificationType type;
    const char* symbol;
  };
  static const std::vector<Offer>& offers();

  explicit NotificationPreferencesOnboardingView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  AnimatedSwitch* morningOverviewSwitch() const { return morningSwitch_; }
  AnimatedSwitch* eventNotificationsSwitch() const { return eventsSwitch_; }
  ZelSelectorButton* selectorButton() const { return selector_; }
  bool isSelectorShown() const;
  ZelButton* doneButton() const { return done_; }

  // The list after a click on an offered row: every equal entry removed when present, else the
  // offset appended.
  static std::vector<EventNotificationType> toggled(std::vector<EventNotificationType> list, EventNotificationType type);

 protected:
  void textScaleChanged() override;

 private:
  std::unique_ptr<QWidget> makeSelectorContent();
  void renderOffsets(const std::vector<EventNotificationType>& list, const Platform::UI::Transaction& tx);
  void finish();

  Props props_;
  bool buttonSensoryFeedback_ = false;
  Platform::Shared<bool> morningOverview_;
  Platform::Shared<std::vector<EventNotificationType>> defaultEventNotifications_;
  QLabel* title_ = nullptr;
  QLabel* morningLabel_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* eventsLabel_ = nullptr;
  AnimatedSwitch* morningSwitch_ = nullptr;
  AnimatedSwitch* eventsSwitch_ = nullptr;
  ZelSelectorButton* selector_ = nullptr;
  ZelButton* done_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::Box* sections_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
