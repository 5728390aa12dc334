/*
 * Builds the appearance page once, as one tree of boxes, and afterwards only updates the controls
 * in it. A press on a design goes to the store, and the button shows as selected only when the
 * stored design changes and the observer calls render(). The slider skips the store: it writes the
 * shared factor itself, and a second observer refreshes it after a change from any place.
 */
#include "app/Sources/Settings/AppearanceView.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/Components/TickedSlider.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/Settings/FontDesignButton.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

// The title is a key for settingsText(), looked up when a button gets its props, not text to show
// as it stands.
struct DesignChoice {
  FontDesign design;
  const char* title;
};
// The order here is the order on the page, and the index ties a choice to its slot in buttons_. A
// fifth design needs both arrays made longer, as the loops run over this one and index the other.
constexpr std::array<DesignChoice, 4> designChoices{{{FontDesign::standard, "Default"},
                                                     {FontDesign::serif, "Serif"},
                                                     {FontDesign::rounded, "Rounded"},
                                                     {FontDesign::monospaced, "Monospaced"}}};
}  // namespace

// fontFactor_ is taken from the store's state, so props_ has to be initialised before it; the
// order of the members in the class sees to that.
AppearanceView::AppearanceView(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      fontDesign_(DesignKeys::fontDesign),
      fontFactor_(props_.store.state().fontFactor) {
  using namespace UI::Build;
  const double padding = ZelCore::SpacingManager::defaultPadding;
  Platform::Shared<double> fontFactor = fontFactor_;
  std::vector<Node> buttons;
  for (std::size_t i = 0; i < designChoices.size(); ++i) {
    // Neither the selection nor the action is given yet: the render() call further down sets both
    // before the constructor ends.
    buttons.push_back(control(buttons_[i], FontDesignButton::Props{.design = designChoices[i].design,
                                                                   .title = settingsText(designChoices[i].title).toStdString()})
                          .maxSize(UI::infinity));
  }
  // The slots for labels, slider and buttons are filled by this layout, so the calls that use
  // those pointers have to come after it.
  UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::leading},
             control(settingsLabel(settingsText("Text Size"))).into(textSizeTitle_).accessibility({.header = true})
                 .padding(UI::Insets{padding, padding, 0, padding}),
             control(slider_, TickedSlider::Props{.value = {[fontFactor] { return fontFactor.value(); },
                                                            [fontFactor](double value) mutable {
                                                              // The lambdas hold their own copy of the shared
                                                              // handle rather than `this`; the setter is mutable
                                                              // because it writes through that copy.
                                                              fontFactor.withLock([value](double& stored) { stored = value; });
                                                            }},
                                                  .range = {lowerFactor, upperFactor},
                                                  .numberOfTickMarks = tickMarks,
                                                  .tickLabels = {"Small", "Default", "Large", "X-Large", "XX-Large"}})
                 .padding(UI::Edges::horizontal, padding)
                 .maxSize(UI::infinity),
             control(settingsLabel(settingsText("Typography"))).into(typographyTitle_).accessibility({.header = true})
                 .padding(UI::Insets{padding, padding, 0, padding}),
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    stack(UI::StackLayout::Kind::vertical, {.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::fill},
                          std::move(buttons))
                        .maxSize(UI::infinity),
                    control(settingsLabel(settingsText("You can select a preferred style for the app titles"), true))
                        .into(note_)
                        .maxSize(UI::infinity))
                 .padding(UI::Edges::horizontal, padding)
                 .maxSize(UI::infinity),
             spacer()));
  slider_->setAccessibleName(settingsText("Text Size"));
  tint(*textSizeTitle_, DC::gray());
  tint(*typographyTitle_, DC::gray());
  tint(*note_, DC::gray());
  // The labels get their fonts here for the first time. Later calls come through the override when
  // the text scale changes.
  textScaleChanged();
  // The stored design is shown at once, without a transaction: an observer by itself would leave
  // the buttons unselected until the next change.
  render(fontDesign_.value(), UI::Transaction::none());
  // It watches the stored text and not the presses, so a design changed elsewhere moves the
  // selection too.
  host_.onChange(fontDesign_, [](const std::string& stored) { return stored; },
                 [this](const auto&, const std::string& stored, const UI::Transaction& tx) { render(stored, tx); });
  host_.onChange(fontFactor_, [](double value) { return value; },
                 [this](const auto&, double, const UI::Transaction&) { slider_->refresh(); });
  host_.onAppear([this] { appTracker_()->trackScreen(AppTracker::View::appearanceSettings); });
}

AppearanceView::~AppearanceView() = default;

// Nothing is redrawn. The button actions read props_ when pressed, so the next press already goes
// to the new store.
void AppearanceView::setProps(Props props, const UI::Transaction&) { props_ = std::move(props); }

// Gives each button its full props again, since a new choice changes two of them: going from serif
// to rounded clears isSelected on one and sets it on the other.
void AppearanceView::render(const std::string& storedDesign, const UI::Transaction& tx) {
  for (std::size_t i = 0; i < designChoices.size(); ++i) {
    const FontDesign design = designChoices[i].design;
    // Selected by the stored text itself: text that names no design selects no button.
    buttons_[i]->setProps({.design = design,
                           .title = settingsText(designChoices[i].title).toStdString(),
                           .isSelected = storedDesign == FontManager::designName(design),
                           .action = [this, design] { props_.store.send(AppearanceFeature::FontDesignButtonTapped{design}); }},
                          tx);
  }
}

void AppearanceView::textScaleChanged() {
  textSizeTitle_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
  typographyTitle_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
  note_->setFont(customFont(TextStyle::footnote));
}

void AppearanceView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
