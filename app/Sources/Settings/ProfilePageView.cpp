/*
 * Shows a single line that says who is signed in, drawn from the shared authState value. render
 * chooses the text; the constructor calls it once and the host's observer calls it later. The page
 * only reads the value and never writes it.
 */
#include "app/Sources/Settings/ProfilePageView.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

ProfilePageView::ProfilePageView(Props, QWidget* parent) : ControlWidget(parent), authState_(SharedKeys::authState) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::fill},
                             control(settingsLabel(settingsText("Profile"))).into(title_).accessibility({.header = true}),
                             control(settingsLabel({}, true)).into(status_).maxSize(UI::infinity), spacer())
                          .padding(ZelCore::SpacingManager::defaultPadding));
  tint(*title_, DC::gray());
  tint(*status_, DC::neutral());
  // The labels get their fonts only there, so the constructor makes the first call itself.
  textScaleChanged();
  render(authState_.value());
  host_.onChange(authState_, [](const auto& auth) { return auth.has_value() ? auth->email : std::string(); },
                 [this](const auto&, const auto&, const UI::Transaction&) { render(authState_.value()); });
}

ProfilePageView::~ProfilePageView() = default;

void ProfilePageView::render(const std::optional<AuthState>& auth) {
  // A value alone is not enough: one that holds an email but is not in the authenticated state
  // still reads "Not signed in." The test also guards the next line, which reads the email only
  // when a value is present.
  const bool signedIn = auth && auth->authenticationState == AuthenticationState::authenticated;
  const QString text = signedIn ? settingsText("Signed in as ") + QString::fromStdString(auth->email) : settingsText("Not signed in.");
  status_->setText(text);
  // Set together with the text, so a screen reader speaks the same line that is drawn.
  status_->setAccessibleName(text);
}

void ProfilePageView::textScaleChanged() {
  title_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
  status_->setFont(customFont(TextStyle::body));
}

void ProfilePageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
