/*
 * Declares the widget between the appearance feature's store and its controls. Presses leave
 * through the store, while the two shared values kept beside it bring changes back to the buttons
 * and the slider.
 */
#pragma once

#include <array>
#include <string>

#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/AppearanceFeature.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Vorna {

class FontDesignButton;
class TickedSlider;

// The appearance page: the text size as a slider of five steps, written straight into the shared
// "fontFactor", and the four title designs, pressed through the feature.
class AppearanceView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<AppearanceFeature> store;
  };
  // Five marks spread evenly leave four gaps of (1.15 - 0.95) / 4 = 0.05: 0.95, 1.00, 1.05, 1.10
  // and 1.15. The second, labelled "Default", is thus a factor of 1.
  static constexpr double lowerFactor = 0.95, upperFactor = 1.15;
  static constexpr int tickMarks = 5;

  explicit AppearanceView(Props props, QWidget* parent = nullptr);
  ~AppearanceView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  TickedSlider* slider() const { return slider_; }
  const std::array<FontDesignButton*, 4>& designButtons() const { return buttons_; }

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const std::string& storedDesign, const Platform::UI::Transaction& tx);

  // Stays ahead of fontFactor_, which is initialised from this store's state.
  Props props_;
  Platform::Dependency<AppTrackerKey> appTracker_;
  Platform::Shared<std::string> fontDesign_;
  Platform::Shared<double> fontFactor_;
  QLabel* textSizeTitle_ = nullptr;
  QLabel* typographyTitle_ = nullptr;
  QLabel* note_ = nullptr;
  TickedSlider* slider_ = nullptr;
  std::array<FontDesignButton*, 4> buttons_{};
  // Declared last and so destroyed first, before the shared values and pointers that its callbacks
  // use.
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
