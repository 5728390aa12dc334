/*
 * Lays out the welcome page: icon, greeting, product line, consent line and the Get Started
 * button. The consent label starts empty and is filled by renderConsent(), which is called by the
 * binding on the web domain and each time the page is shown. A clicked link goes through
 * openLink() to the OpenURLKey dependency. The button sends UpdateStage, which leads to the
 * notification preferences.
 */
#include "app/Sources/Onboarding/OnboardingWelcomeView.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "app/Sources/Onboarding/ConsentText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double headerBottomPadding = 96;
constexpr double appIconSize = 80;
constexpr double consentBottomPadding = 48;
constexpr double buttonHorizontalPadding = 48;
// Serves as lookup key and as fallback text. The key itself has no "[label](/path)" parts, so
// links appear only when the localized text supplies them.
constexpr const char* consentKey = "By continuing, you agree with our Terms and Privacy Policy.";

std::unique_ptr<QLabel> centredLabel(const QString& text) {
  auto label = std::make_unique<QLabel>(text);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  label->setWordWrap(true);
  // Line breaks matter only to the layout, so "your\nprojects" is given to assistive technology as
  // "your projects".
  label->setAccessibleName(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  return label;
}

QString welcomeText(const char* key) { return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key)); }
}  // namespace

// The tree has to be built before the rest, since into() and control() fill the pointers that the
// connection, tints, fonts and tab order use.
OnboardingWelcomeView::OnboardingWelcomeView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), webDomain_(SharedKeys::webDomain) {
  using namespace UI::Build;
  auto consent = std::make_unique<QLabel>();
  consent->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  consent->setWordWrap(true);
  // Set explicitly because QLabel otherwise guesses the format from the text. Without links the
  // text may hold nothing but escapes such as "&amp;", which plain text would show literally.
  consent->setTextFormat(Qt::RichText);
  // With this off, QLabel emits linkActivated instead of opening the address itself, which is what
  // brings a click to openLink().
  consent->setOpenExternalLinks(false);
  // Keyboard access is named as well as the mouse, so that the links can be reached with Tab and
  // activated without a pointer.
  consent->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  box_ = UI::Box::make(
      this,
      vstack({.spacing = 0},
             spacer(),
             vstack({.spacing = ZelCore::SpacingManager::large},
                    shape([](QPainter& p, const QRectF& r) { VornaImages("app-icon-image").draw(p, r); },
                          QSizeF(appIconSize, appIconSize))
                        .frame(appIconSize, appIconSize)
                        .accessibility({.hidden = true}),
                    vstack({.spacing = ZelCore::SpacingManager::defaultPadding},
                           control(centredLabel(welcomeText("Welcome to Vorna"))).into(greeting_).maxSize(UI::infinity),
                           control(centredLabel(welcomeText("Keep track of your\nprojects, tasks and\nevents, in one place")))
                               .into(productLine_)
                               .maxSize(UI::infinity))
                        .maxSize(UI::infinity))
                 .padding(UI::Edges::bottom, headerBottomPadding)
                 .maxSize(UI::infinity),
             spacer(),
             control(std::unique_ptr<QWidget>(std::move(consent)))
                 .into(consent_)
                 .maxSize(UI::infinity)
                 .padding(UI::Edges::bottom, consentBottomPadding),
             control(getStarted_, ZelButton::Props{.text = "Get Started",
                                                   .style = ZelButtonStyle::primary,
                                                   .trailingIcon = "arrow.forward",
                                                   .action = [this] { getStarted(); }})
                 .padding(UI::Edges::horizontal, buttonHorizontalPadding)
                 .padding(UI::Edges::bottom, ZelCore::SpacingManager::medium)
                 .maxSize(props_.maxFrameWidth)
                 .align(UI::Alignment::center)));
  getStarted_->setAccessibleName(QStringLiteral("Get Started"));
  // The view is the context object, so Qt drops the connection when the view is destroyed.
  QObject::connect(consent_, &QLabel::linkActivated, this, [this](const QString& link) { openLink(link); });
  tint(*greeting_, DC::gray());
  tint(*productLine_, DC::neutral());
  tint(*consent_, DC::gray());
  textScaleChanged();
  // The callback ignores the value it is given; renderConsent() reads the domain itself, so the
  // binding and showEvent() share one path. The labels turn into links once a valid domain
  // arrives.
  host_.bind(webDomain_, [](const std::string& domain) { return domain; },
             [this](const std::string&, const UI::Transaction&) { renderConsent(); });
  // Get Started first, then the two links: the order Tab walks.
  setTabOrder(getStarted_, consent_);
}

// Only the stored props change. getStarted() uses the new store at the next click, while the
// layout keeps the width it was built with.
void OnboardingWelcomeView::setProps(Props props, const UI::Transaction&) {
  props_ = std::move(props);
}

void OnboardingWelcomeView::textScaleChanged() {
  greeting_->setFont(customFont(TextStyle::title3, FontWeight::bold));
  productLine_->setFont(customFont(TextStyle::largeTitle, FontWeight::bold));
  consent_->setFont(customFont(TextStyle::footnote));
}

// Can run more than once, as Qt sends a show event each time the widget is shown. Both steps can
// be repeated: the text is built anew, and focus returns to the button so that the keyboard can go
// on from there.
void OnboardingWelcomeView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  renderConsent();  // the link colour is the appearance's, known once shown
  getStarted_->setFocus(Qt::OtherFocusReason);
}

void OnboardingWelcomeView::renderConsent() {
  const std::string markdown = LocalizedStringKey(consentKey).localizedText().value_or(consentKey);
  // QColor::name() gives the "#RRGGBB" form that html() expects for the link colour. The colour is
  // written into the text, so a different accent needs another run of this method.
  const std::string html = ConsentText::html(markdown, webDomain_.value(), color(DC::customAccent()).name().toStdString());
  consent_->setText(QString::fromStdString(html));
  consent_->setAccessibleName(QString::fromStdString(markdown));
}

// The spring is sent along with the action, so the page swap that follows from the new stage is
// animated with it.
void OnboardingWelcomeView::getStarted() {
  buttonSensoryFeedback_ = !buttonSensoryFeedback_;
  props_.store.send(OnboardingFeature::UpdateStage{OnboardingStage::notificationPreferences},
                    Platform::Animation::spring(0.5, 1.0, 0));
}

// The address is the href built by ConsentText::html(): https, the web domain and a checked path.
// The dependency is looked up at the click and its result is deliberately dropped, so the page
// shows no reaction if opening fails.
void OnboardingWelcomeView::openLink(const QString& address) const {
  static_cast<void>(Platform::Dependency<OpenURLKey>{}()(address.toStdString()));
}

}  // namespace Vorna
