#pragma once

#include <QPointer>

#include <functional>
#include <optional>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/Account/AccountDeletionAlertView.hpp"
#include "app/Sources/Settings/Account/VornaAccountTray.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "app/Sources/Settings/Account/ProfileFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class AccountRowButton;
class EditorTextField;

// The settings window's profile page: "Name" with its field and caption; "Vorna Account" with,
// signed in, the e-mail, "Sign-out" and "Delete account"; signed out, "Create / Connect Account"
// (which opens the account tray in a sheet) and its caption; while cloud accounts are not set up
// here, that sentence and the setting to fill. Sign-out closes the window (after the unsent-
// changes question when it is asked); the deletion's confirmation stays on this page.
class ProfileView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<ProfileFeature> store;
    std::function<void()> dismissWindow;
    // Opens the account tray in place of the page's own sheet (tests).
    std::function<void()> openAccountTray;
  };
  enum class Section { signedIn, signedOut, notConfigured };

  explicit ProfileView(Props props, QWidget* parent = nullptr);
  ~ProfileView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  EditorTextField* nameField() const { return name_; }
  QLabel* emailLine() const { return email_; }
  AccountRowButton* signOutRow() const { return signOut_; }
  AccountRowButton* deleteRow() const { return delete_; }
  AccountRowButton* createRow() const { return create_; }
  QLabel* configurationProblem() const { return problem_; }
  Section shownSection() const;
  // The open confirmation or question, or null.
  AccountDeletionAlertView* deletionAlert() const { return deletionAlert_; }
  AlertView* unsentChangesAlert() const { return unsentAlert_; }
  VornaAccountTray* accountTray() const { return tray_; }

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;
  // Mirrors the name field's keyboard focus into the store's focusedField.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Shown;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void send(ProfileFeature::Action action);
  void signOutTapped();
  void openTray();
  // Gives the name field the focus the store holds.
  void applyFocus(std::optional<ProfileFeature::Field> field);

  Props props_;
  Platform::Shared<std::optional<AuthState>> authState_{SharedKeys::authState};
  Platform::Shared<UserInfo> userInfo_{SharedKeys::userInfo};
  QLabel* nameHeading_ = nullptr;
  EditorTextField* name_ = nullptr;
  QLabel* nameCaption_ = nullptr;
  QLabel* accountHeading_ = nullptr;
  QLabel* email_ = nullptr;
  AccountRowButton* signOut_ = nullptr;
  AccountRowButton* delete_ = nullptr;
  AccountRowButton* create_ = nullptr;
  QLabel* createCaption_ = nullptr;
  QLabel* notConfigured_ = nullptr;
  QLabel* problem_ = nullptr;
  QPointer<AccountDeletionAlertView> deletionAlert_;
  QPointer<AlertView> unsentAlert_;
  QPointer<VornaAccountTray> tray_;
  Platform::UI::SheetHandle traySheet_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::StoreRef<ProfileFeature> store_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
