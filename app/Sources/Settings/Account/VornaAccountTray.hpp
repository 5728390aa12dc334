#pragma once

#include <QPointer>

#include <functional>
#include <string>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/Account/PasswordStrength.hpp"
#include "app/Sources/Settings/Account/VornaAccountTrayFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class EditorTextField;
class ExpandedTrayHeaderView;
class ModalButtonsView;
class ModalHeaderView;
class PasswordStrengthIndicator;
class PickerButton;
class RecoveryCodeView;

// The account tray, 400 wide: one screen per stage of its own store (a fresh store each time it
// is made) under the stage's header: the large header of the first stage, whose close button
// closes the tray, and the plain one of the others, whose close button goes back; then the
// stage's content and buttons (Return runs the primary one, Escape the secondary one or Back). The password fields are the
// view's own: their text reaches the feature only inside the create and sign-in actions (and the
// answer that lets a held sign-in as another account go on).
class VornaAccountTray final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr int width = 400;
  using Stage = VornaAccountTrayFeature::Stage;

  struct Props {
    std::function<void()> close;  // the sheet's owner closes it
  };
  explicit VornaAccountTray(Props props, QWidget* parent = nullptr);
  ~VornaAccountTray() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  Platform::Store<VornaAccountTrayFeature>& store() { return store_; }
  Stage shownStage() const { return shown_; }
  ModalHeaderView* header() const { return header_; }
  ExpandedTrayHeaderView* expandedHeader() const { return expandedHeader_; }
  bool showsExpandedHeader() const;
  ModalButtonsView* buttons() const { return buttons_; }
  EditorTextField* emailField() const { return email_; }
  EditorTextField* passwordField() const { return password_; }
  EditorTextField* newPasswordField() const { return newPassword_; }
  EditorTextField* codeField() const { return codeEntry_; }
  PickerButton* createAccountButton() const { return create_; }
  PickerButton* logInButton() const { return logIn_; }
  QLabel* forgotPasswordLink() const { return forgot_; }
  RecoveryCodeView* recoveryCodeCard() const { return codeCard_; }
  PasswordStrengthIndicator* strengthIndicator() const { return indicator_; }
  QLabel* resetConfirmation() const { return resetSent_; }
  QLabel* failureLine() const { return failure_; }
  // The question before a sign-in as another account removes the records only here; null while closed.
  AlertView* accountSwitchQuestion() const { return accountSwitchAlert_; }
  PasswordStrength strength() const { return strength_; }

  void primary();
  void secondary();

  // Always the tray's width, whatever the stage's content asks for: a sheet takes its size from it.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void textScaleChanged() override;

 private:
  void render(const VornaAccountTrayFeature::State& state, const Platform::UI::Transaction& tx);
  void send(VornaAccountTrayFeature::Action action);
  // The focus moves of the stages: the address when a form with one is shown, the new password
  // on the password form.
  void focusStageField(Stage stage);
  void focusLater(EditorTextField* field);
  bool primaryEnabled(const VornaAccountTrayFeature::State& state) const;
  AlertView::Props accountSwitchQuestionProps();

  Props props_;
  Platform::Store<VornaAccountTrayFeature> store_;
  Stage shown_ = Stage::signInOptions;
  std::string typedPassword_;
  std::string typedNewPassword_;
  PasswordStrength strength_;
  bool copied_ = false;
  ExpandedTrayHeaderView* expandedHeader_ = nullptr;
  ModalHeaderView* header_ = nullptr;
  ModalButtonsView* buttons_ = nullptr;
  QLabel* appleNote_ = nullptr;
  PickerButton* create_ = nullptr;
  PickerButton* logIn_ = nullptr;
  EditorTextField* email_ = nullptr;
  EditorTextField* password_ = nullptr;
  QLabel* forgot_ = nullptr;
  EditorTextField* newEmail_ = nullptr;
  QLabel* verification_ = nullptr;
  EditorTextField* newPassword_ = nullptr;
  PasswordStrengthIndicator* indicator_ = nullptr;
  EditorTextField* resetEmail_ = nullptr;
  QLabel* resetText_ = nullptr;
  QLabel* resetSent_ = nullptr;
  RecoveryCodeView* codeCard_ = nullptr;
  EditorTextField* codeEntry_ = nullptr;
  QLabel* codeRequestText_ = nullptr;
  QLabel* allSet_ = nullptr;
  QLabel* failure_ = nullptr;
  QPointer<AlertView> accountSwitchAlert_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::StoreRef<VornaAccountTrayFeature> ref_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
