#pragma once

#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Platform::UI {
class Box;
class TextLeaf;
}

namespace Vorna {

class ConnectedAccountRow;
class ConnectionCardButton;
class LoaderView;
class ZelIconButton;

// The connections page of the settings window: "Calendar Integrations", the card that puts the
// calendars on this computer to use (or says they are in use) with a caption naming their folder
// and, when it cannot be used, why; the card that adds a Google account with its caption (or, while Google is not set up in this copy, what is missing),
// the sign-in in progress with Cancel (Escape too), the last failure, and the connected accounts
// with their calendar counts from "allCalendars" and their remove buttons.
class ConnectionsSettingsView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<ConnectionsSettingsFeature> store;
  };
  // A row of the account list.
  struct AccountItem {
    std::string id;  // the e-mail
    int calendarCount = 0;
    bool operator==(const AccountItem&) const = default;
  };

  explicit ConnectionsSettingsView(Props props, QWidget* parent = nullptr);
  ~ConnectionsSettingsView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  ConnectionCardButton* localCalendarsButton() const { return local_; }
  Platform::UI::TextLeaf* localCalendarsCaption() const { return localCaption_; }
  ConnectionCardButton* addButton() const { return add_; }
  Platform::UI::TextLeaf* caption() const { return caption_; }
  ZelIconButton* cancelButton() const { return cancel_; }
  QLabel* failureMessage() const { return failureMessage_; }
  bool showsSigningIn() const;
  bool showsProgress() const;
  bool showsFailure() const;
  bool showsAccounts() const;
  // The account rows in order (rows leaving are not listed).
  std::vector<ConnectedAccountRow*> rows() const;

 protected:
  void textScaleChanged() override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  using Rows = Platform::UI::KeyedList<AccountItem, ConnectedAccountRow>;
  struct Shown;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void send(ConnectionsSettingsFeature::Action action);

  Props props_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars_;
  QLabel* heading_ = nullptr;
  ConnectionCardButton* local_ = nullptr;
  Platform::UI::TextLeaf* localCaption_ = nullptr;
  ConnectionCardButton* add_ = nullptr;
  LoaderView* loader_ = nullptr;
  Platform::UI::TextLeaf* caption_ = nullptr;
  QLabel* signingIn_ = nullptr;
  ZelIconButton* cancel_ = nullptr;
  QLabel* failureTitle_ = nullptr;
  QLabel* failureMessage_ = nullptr;
  QLabel* connectedHeading_ = nullptr;
  Rows* rows_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::StoreRef<ConnectionsSettingsFeature> store_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
