#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Transaction.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class AlertButton;
class EditorTextField;
class LoaderView;

// The confirmation of an account's deletion: the question, the account password (Delete Account
// stays disabled while it is empty), the progress while the data is removed, and why the last
// attempt failed. While the deletion runs neither button nor key answers it.
class AccountDeletionAlertView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool isDeleting = false;
    std::optional<std::string> failure;  // the description under "Error deleting account"
    std::function<void()> onCancel;
    std::function<void(const std::string& password)> onDelete;
  };
  explicit AccountDeletionAlertView(Props props, QWidget* parent = nullptr);
  ~AccountDeletionAlertView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  EditorTextField* passwordField() const { return password_; }
  AlertButton* deleteButton() const { return delete_; }
  AlertButton* cancelButton() const { return cancel_; }
  bool showsProgress() const;
  bool showsFailure() const;
  QString failureText() const;

  void cancel();
  void confirm();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  std::string typed_;
  QLabel* title_ = nullptr;
  EditorTextField* password_ = nullptr;
  LoaderView* loader_ = nullptr;
  QLabel* progress_ = nullptr;
  QLabel* failureTitle_ = nullptr;
  QLabel* failure_ = nullptr;
  AlertButton* cancel_ = nullptr;
  AlertButton* delete_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
