/*
 * Declares a page that takes no settings and draws its one status label from a shared sign-in
 * value.
 */
#pragma once

#include "app/Sources/Data/Models/AuthState.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

class QLabel;

namespace Vorna {

// The profile page until the account page lands: who is signed in, from "authState".
class ProfilePageView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {};
  explicit ProfilePageView(Props props = {}, QWidget* parent = nullptr);
  ~ProfilePageView() override;
  // Props has no fields, so there is nothing to apply.
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}
  QLabel* statusLabel() const { return status_; }

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const std::optional<AuthState>& auth);

  // May hold no value, which render treats as not signed in.
  Platform::Shared<std::optional<AuthState>> authState_;
  QLabel* title_ = nullptr;
  QLabel* status_ = nullptr;
  // Stands after authState_, so it is destroyed before the value it watches.
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
