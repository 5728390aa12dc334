/*
 * Declares the notifications page widget, which draws from a store and from three shared values
 * taken out of that store's state. Shown is the snapshot that goes from shown() to render, and
 * send carries user input to the reducer. The widget pointers are set while the constructor builds
 * the layout, so later renders update the same widgets instead of making new ones.
 */
#pragma once

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/NotificationsSettings/NotificationsSettingsFeature.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class SettingsToggleRow;
class ZelSelectorButton;

// The notifications page: the morning overview, the assistant-written notifications (or why they
// are not offered) and, under "Planner", the default reminders of the shown events.
class MacNotificationsSettingsView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double blockSpacing = ZelCore::SpacingManager::large, plannerSpacing = ZelCore::SpacingManager::medium, selectorSpacing = 6, lineSpacing = 4;
  struct Props {
    // None: the page makes its own store, which lives while the page is shown.
    std::optional<Platform::Store<NotificationsSettingsFeature>> store;
  };
  explicit MacNotificationsSettingsView(Props props = {}, QWidget* parent = nullptr);
  ~MacNotificationsSettingsView() override;
  // Ignores its arguments: the store is chosen once, in the constructor, and stays for the
  // widget's whole life.
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}

  SettingsToggleRow* morningOverviewRow() const { return morning_; }
  SettingsToggleRow* personalizedRow() const { return personalized_; }
  bool showsPersonalized() const;
  bool showsFootnote() const;
  ZelSelectorButton* selector() const { return selector_; }
  QString selectorTitle() const;

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Holds its values by copy, so a change to the store or the shared values cannot alter a render
  // that is under way.
  struct Shown {
    bool morningOverview = true;
    bool personalized = false;
    std::vector<EventNotificationType> reminders;
    NotificationsSettingsFeature::Model model = NotificationsSettingsFeature::Model::checking;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void send(NotificationsSettingsFeature::Action action) { store_.send(std::move(action)); }

  Platform::Store<NotificationsSettingsFeature> store_;
  // These three must stay below store_. Members are initialised in the order they are declared,
  // and the constructor reads store_.state() to fill them.
  Platform::Shared<bool> morningValue_;
  Platform::Shared<bool> personalizedValue_;
  Platform::Shared<std::vector<EventNotificationType>> remindersValue_;
  SettingsToggleRow* morning_ = nullptr;
  SettingsToggleRow* personalized_ = nullptr;
  QLabel* footnote_ = nullptr;
  QLabel* plannerTitle_ = nullptr;
  QLabel* selectorLabel_ = nullptr;
  QLabel* description_ = nullptr;
  ZelSelectorButton* selector_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  // Declared last, so it is destroyed before the store and the shared values it watches.
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
