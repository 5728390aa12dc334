#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Vorna {

class ServiceSecretFieldView;
class ServiceSettingFieldView;

// "Service Settings" at the foot of a settings page: a card per outside service the page's
// features use, with a field per setting, the keyring's key where the service takes one, and the
// language model server's status on its card.
class ServiceSettingsView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    SettingsPage page = SettingsPage::general;
    // Told after a setting was stored, so the page above can read its configuration again.
    std::function<void(std::string_view name)> onStored;
  };
  explicit ServiceSettingsView(Props props, QWidget* parent = nullptr);
  ~ServiceSettingsView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  const Platform::Store<ServiceSettingsFeature>& store() const { return store_; }
  // The field of the setting with that key name, if the page has it.
  ServiceSettingFieldView* field(std::string_view name) const;
  ServiceSecretFieldView* secretField() const { return secret_; }
  QLabel* modelStatusLine() const { return modelStatus_; }

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const ServiceSettingsFeature::State& state, const Platform::UI::Transaction& tx);
  void send(ServiceSettingsFeature::Action action) { store_.send(std::move(action)); }

  Props props_;
  Platform::Store<ServiceSettingsFeature> store_;
  std::vector<std::pair<std::string, ServiceSettingFieldView*>> fields_;
  std::vector<QLabel*> headings_;
  std::vector<QLabel*> notes_;
  QLabel* title_ = nullptr;
  QLabel* modelStatus_ = nullptr;
  ServiceSecretFieldView* secret_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
