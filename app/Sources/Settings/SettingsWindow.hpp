#pragma once

#include <memory>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/SettingsFeature.hpp"
#include "app/Sources/Settings/SettingsPage.hpp"
#include "platform/Feature/Store.hpp"

namespace Vorna {

class CustomWarning;
class SettingsView;

// The settings window: one at a time, 800 × 500, not resizable. Its store lives for the run and
// closing only hides it; each showing builds the last page afresh (the profile at the first).
// Ctrl+W closes it, and so does Escape when nothing inside takes the key.
class SettingsWindow final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr int width = 800;
  static constexpr int height = 500;

  explicit SettingsWindow(QWidget* parent = nullptr);
  ~SettingsWindow() override;

  // Shows the window centred over `over` (when given and this is not shown yet), raised.
  void present(const QWidget* over = nullptr);
  SettingsView* view() const { return view_.get(); }
  SettingsPage lastPage() const { return lastPage_; }
  CustomWarning* warningOverlay() const { return warning_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build();

  Platform::Store<SettingsFeature> store_;
  SettingsPage lastPage_ = SettingsPage::profile;
  std::unique_ptr<SettingsView> view_;
  std::unique_ptr<CustomWarning> warning_;
};

}  // namespace Vorna
