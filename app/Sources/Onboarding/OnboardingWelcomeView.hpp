#pragma once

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

class ZelButton;

// The first page of onboarding: the app icon, the greeting and product line, the consent line
// with its two links, and Get Started, which has the focus.
class OnboardingWelcomeView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    double maxFrameWidth = 400;
    Platform::Store<OnboardingFeature> store;
  };
  explicit OnboardingWelcomeView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  ZelButton* getStartedButton() const { return getStarted_; }
  QLabel* consentLabel() const { return consent_; }

 protected:
  void textScaleChanged() override;
  void showEvent(QShowEvent* event) override;

 private:
  void renderConsent();
  void getStarted();
  void openLink(const QString& address) const;

  Props props_;
  // Flipped by each press of Get Started (the press's feedback); means nothing else.
  bool buttonSensoryFeedback_ = false;
  QLabel* greeting_ = nullptr;
  QLabel* productLine_ = nullptr;
  QLabel* consent_ = nullptr;
  ZelButton* getStarted_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::Shared<std::string> webDomain_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
