#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsFeature.hpp"
#include "platform/UI/Transaction.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}  // namespace Platform::UI

namespace Vorna {

class DataActionButton;
class EditorTextField;

// A service key kept in the keyring. What is stored is never shown: the row says "Saved" with
// Replace and Remove, or offers a masked entry whose text goes to the keyring on Return and is
// cleared at once. A keyring that cannot be read or written shows its description.
class ServiceSecretFieldView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string label;
    ServiceSettingsFeature::Secret secret = ServiceSettingsFeature::Secret::unread;
    bool isReplacing = false;
    bool isWriting = false;
    std::optional<std::string> error;
    std::function<void()> onReplace;
    std::function<void()> onCancel;
    std::function<void()> onRemove;
    std::function<void(const std::string&)> onSubmit;
  };
  explicit ServiceSecretFieldView(Props props, QWidget* parent = nullptr);
  ~ServiceSecretFieldView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QLabel* statusLine() const { return status_; }
  QLabel* errorLine() const { return error_; }
  EditorTextField* entry() const { return entry_; }
  DataActionButton* replaceButton() const { return replace_; }
  DataActionButton* removeButton() const { return remove_; }
  DataActionButton* cancelButton() const { return cancel_; }
  bool showsEntry() const;
  bool showsSavedActions() const;
  bool showsCancel() const;
  bool showsError() const;

 protected:
  void textScaleChanged() override;
  void showEvent(QShowEvent* event) override;

 private:
  void render(const Platform::UI::Transaction& tx);

  Props props_;
  QLabel* label_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* error_ = nullptr;
  EditorTextField* entry_ = nullptr;
  DataActionButton* replace_ = nullptr;
  DataActionButton* remove_ = nullptr;
  DataActionButton* cancel_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
