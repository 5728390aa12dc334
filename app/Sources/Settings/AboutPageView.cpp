/*
 * Lays out a page of two titled groups, each with a heading, a card and a note, and opens the
 * release notes in a window of their own. The constructor builds the layout once and fills the
 * member pointers, which the tinting and textScaleChanged then rely on. Pressing the version card
 * runs openWhatsNew, which replaces whatever window whatsNew_ holds; whatsNew() hands it out while
 * it is visible.
 */
#include "app/Sources/Settings/AboutPageView.hpp"

#include <QLabel>
#include <QPainter>
#include <QWindow>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Navigation/Sidebar/AppVersionKey.hpp"
#include "app/Sources/Settings/AboutCardButton.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "app/Sources/Settings/WhatsNewView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/WindowPlacement.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

// "1.2" comes back unchanged; an empty string is replaced by the fallback text, so the card's
// title does not end after "Version ".
std::string AboutPageView::versionText(const std::string& version) {
  return version.empty() ? settingsText("(unknown version number)").toStdString() : version;
}

AboutPageView::AboutPageView(Props, QWidget* parent) : ControlWidget(parent) {
  using namespace UI::Build;
  // Read once, while the page is built. setProps does nothing, so the page does not refresh the
  // title by itself.
  const std::string version = versionText(Platform::Dependency<AppVersionKey>{}());
  UI::Box::make(
      this,
      vstack({.spacing = sectionSpacing, .alignment = UI::Alignment::fill},
             vstack({.spacing = titleSpacing, .alignment = UI::Alignment::fill},
                    control(settingsLabel(settingsText("About the App"))).into(aboutTitle_).accessibility({.header = true}),
                    control(version_, AboutCardButton::Props{.kind = AboutCardButton::Kind::version,
                                                             .title = settingsText("Version ").toStdString() + version,
                                                             .subtitle = settingsText("Open release notes...").toStdString(),
                                                             .action = [this] { openWhatsNew(); }}),
                    control(settingsLabel(settingsText("View all of the changes for each app version."), true)).into(note_).maxSize(UI::infinity)),
             vstack({.spacing = titleSpacing, .alignment = UI::Alignment::fill},
                    control(settingsLabel(settingsText("The Developer"))).into(developerTitle_).accessibility({.header = true}),
                    vstack({.spacing = thanksSpacing, .alignment = UI::Alignment::fill},
                           control(developer_, AboutCardButton::Props{.kind = AboutCardButton::Kind::developer,
                                                                      .title = settingsText("The Vorna team").toStdString(),
                                                                      .subtitle = settingsText("Creator, design and development").toStdString()}),
                           control(settingsLabel(settingsText("specialThanks"), true)).into(thanks_).maxSize(UI::infinity))),
             spacer())
          .padding(ZelCore::SpacingManager::defaultPadding));
  // The Box build above has filled these pointers, so tinting has to come after it; before that
  // they are null.
  for (QLabel* label : {aboutTitle_, note_, developerTitle_, thanks_}) tint(*label, DC::gray());
  textScaleChanged();
  host_.onAppear([this] { appTracker_()->trackScreen(AppTracker::View::about); });
}

// Defined here, where WhatsNewView is a complete type, because the unique_ptr member needs the
// full type to delete it.
AboutPageView::~AboutPageView() = default;

// whatsNew_ can still hold a window that has been closed, so a non-null pointer alone does not
// mean it is open. Before the first opening the result is null as well.
WhatsNewView* AboutPageView::whatsNew() const { return whatsNew_ && whatsNew_->isVisible() ? whatsNew_.get() : nullptr; }

void AboutPageView::openWhatsNew() {
  // Built afresh at each opening, so a failed load never sticks; modal to the settings window.
  const std::string domain = Platform::Shared(SharedKeys::webDomain).value();
  // The new window is constructed first, then the assignment destroys the one from an earlier
  // opening. Pointers got from whatsNew() before this call dangle afterwards.
  whatsNew_ = std::make_unique<WhatsNewView>(WhatsNewView::Props{WhatsNewView::address(domain)});
  whatsNew_->setWindowFlag(Qt::Window);
  // Set before show(), because Qt does not apply a modality change to a window that is already
  // visible.
  whatsNew_->setWindowModality(Qt::WindowModal);
  // The page owns the window; the settings window is only its transient parent, which the
  // modality blocks.
  if (QWidget* owner = window(); owner != nullptr && owner->windowHandle() != nullptr) {
    // winId() forces the native window into being. Without it windowHandle() is still null for a
    // widget that was not shown, and the next line would dereference it. If the settings window
    // has no handle itself, this step is skipped and the notes still open.
    whatsNew_->winId();
    whatsNew_->windowHandle()->setTransientParent(owner->windowHandle());
  }
  whatsNew_->setFixedSize(WhatsNewView::width, WhatsNewView::height);
  // Follows setFixedSize, so the window is centred with its final size.
  UI::WindowPlacement::centre(*whatsNew_, window());
  whatsNew_->show();
  whatsNew_->raise();
  whatsNew_->activateWindow();
}

// Sets the fonts of the page's own four labels and leaves the cards alone. The constructor calls
// it once the labels exist.
void AboutPageView::textScaleChanged() {
  aboutTitle_->setFont(customFont(TextStyle::headline));
  developerTitle_->setFont(customFont(TextStyle::headline));
  note_->setFont(customFont(TextStyle::footnote));
  thanks_->setFont(customFont(TextStyle::subheadline));
}

void AboutPageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Fills the whole widget whatever region was asked for, and looks the colour up at each paint
  // instead of storing it.
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
