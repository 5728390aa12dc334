#include "app/Sources/Settings/SettingsWindow.hpp"

#include <QPainter>

#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/Settings/Account/ProfileView.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

SettingsWindow::SettingsWindow(QWidget* parent)
    : ControlWidget(parent),
      profileStore_(Platform::makeStore<ProfileFeature>(ProfileFeature::State{})),
      connectionsStore_(Platform::makeStore<ConnectionsSettingsFeature>(ConnectionsSettingsFeature::State{})) {
  using namespace UI::Build;
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("Settings"));
  setFixedSize(width, height);
  const double padding = ZelCore::SpacingManager::defaultPadding;
  box_ = UI::Box::make(
      this,
      vstack({.spacing = 0},
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                    control(profileButton_, ZelButton::Props{.text = "Profile", .action = [this] { showPage(Page::profile); }}),
                    control(connectionsButton_,
                            ZelButton::Props{.text = "Calendar Integrations",
                                             .style = ZelButtonStyle::secondary,
                                             .action = [this] { showPage(Page::calendarIntegrations); }}),
                    spacer())
                 .padding(padding)
                 .maxSize(UI::infinity),
             control(profile_, ProfileView::Props{.store = profileStore_, .dismissWindow = [this] { close(); }})
                 .align(UI::Alignment::fill)
                 .maxSize(UI::infinity, UI::infinity)
                 .key("profile"),
             control(connections_, ConnectionsSettingsView::Props{.store = connectionsStore_})
                 .align(UI::Alignment::fill)
                 .maxSize(UI::infinity, UI::infinity)
                 .key("connections")
                 .hidden()));
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::showPage(Page page) {
  page_ = page;
  const auto tx = UI::Transaction::none();
  box_->item("profile")->setShown(page == Page::profile, tx);
  box_->item("connections")->setShown(page == Page::calendarIntegrations, tx);
  profileButton_->setProps({.text = "Profile",
                            .style = page == Page::profile ? ZelButtonStyle::primary : ZelButtonStyle::secondary,
                            .action = [this] { showPage(Page::profile); }});
  connectionsButton_->setProps(
      {.text = "Calendar Integrations",
       .style = page == Page::calendarIntegrations ? ZelButtonStyle::primary : ZelButtonStyle::secondary,
       .action = [this] { showPage(Page::calendarIntegrations); }});
}

void SettingsWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(ZelCore::DesignColor::background()));
}

}  // namespace Vorna
