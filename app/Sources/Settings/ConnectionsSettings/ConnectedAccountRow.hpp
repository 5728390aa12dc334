#pragma once

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Transaction.hpp"

class QLabel;

namespace Vorna {

class ZelIconButton;

// One connected Google account on the connections page: the Google mark, the address, how many of
// its calendars the program knows, and the button that removes it ("Remove <e-mail>").
class ConnectedAccountRow final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string email;
    int calendarCount = 0;
    std::function<void()> onRemove;
  };
  static constexpr double iconSize = 18;

  explicit ConnectedAccountRow(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QLabel* emailLabel() const { return email_; }
  QLabel* countLabel() const { return count_; }
  ZelIconButton* removeButton() const { return remove_; }

  // "No calendars", "1 calendar", "3 calendars".
  static std::string countText(int count);

 protected:
  void textScaleChanged() override;

 private:
  Props props_;
  QLabel* email_ = nullptr;
  QLabel* count_ = nullptr;
  ZelIconButton* remove_ = nullptr;
};

}  // namespace Vorna
