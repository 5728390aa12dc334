#pragma once

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/GeneralSettings/GeneralSettingsFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class SettingsToggleRow;

// The general page: whether the New Features card shows after an update, and whether due and
// overdue tasks are pinned in a Deadlines card on Today. Each switch writes its shared value.
class GeneralSettingsView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<GeneralSettingsFeature> store;
  };
  explicit GeneralSettingsView(Props props, QWidget* parent = nullptr);
  ~GeneralSettingsView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  SettingsToggleRow* showNewFeaturesRow() const { return showNewFeatures_; }
  SettingsToggleRow* highlightDeadlinesRow() const { return highlightDeadlines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Shown {
    bool showNewFeatures = true;
    bool highlightDeadlinesInToday = true;
    bool operator==(const Shown&) const = default;
  };
  void render(const Shown& shown, const Platform::UI::Transaction& tx);

  Props props_;
  // Handles on the state's shared values, which the switches write and the rows follow.
  Platform::Shared<bool> showNewFeaturesValue_;
  Platform::Shared<bool> highlightDeadlinesValue_;
  SettingsToggleRow* showNewFeatures_ = nullptr;
  SettingsToggleRow* highlightDeadlines_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
