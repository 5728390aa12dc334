#pragma once

#include <cstdint>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/DataAndSync/CloudSyncFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class SettingsToggleRow;

// The cloud sync card: the switch, usable only while signed in to a configured cloud, and under
// it what sync does or, in yellow, what it needs first, why the kept sign-in is gone, or that the
// cloud cannot be reached with the changes waiting for it (CloudSyncStatus).
class CloudSyncToggle final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<Platform::Store<CloudSyncFeature>> store;  // none: its own, living with the card
  };
  explicit CloudSyncToggle(Props props = {}, QWidget* parent = nullptr);
  ~CloudSyncToggle() override;
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}

  SettingsToggleRow* row() const { return row_; }
  QLabel* hint() const { return hint_; }
  // Reads the cloud configuration again after one of its settings was stored.
  void settingsChanged();

 protected:
  void textScaleChanged() override;

 private:
  struct Shown {
    bool isOn = false;
    bool canEnable = false;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  void render(const Shown& now, const Platform::UI::Transaction& tx);

  Platform::Store<CloudSyncFeature> store_;
  Platform::Shared<bool> cloudSync_;
  Platform::Shared<std::string> syncProblem_;
  Platform::Shared<std::optional<AuthState>> authState_;
  Platform::Shared<bool> cloudOffline_;
  Platform::Shared<std::uint64_t> unsentChanges_;
  Platform::Shared<bool> signInLost_;
  SettingsToggleRow* row_ = nullptr;
  QLabel* hint_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
