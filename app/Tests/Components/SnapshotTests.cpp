/*
 * These tests paint the shared controls and save the pictures, with one gallery of buttons and
 * messages and another of inputs and animated surfaces, in light and in dark. A gallery stacks
 * controls on a themed background, either fixed to one appearance or following the desktop. Random
 * glow positions are replaced by fixed ones so that repeated runs give the same picture. The last
 * test compares pixels: it switches the desktop scheme under a shown gallery and expects the image
 * of a gallery created in that scheme. It changes settings shared by the process, so the order of
 * its steps matters.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/AnimatedGradient.hpp"
#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/ExpandedTrayHeaderView.hpp"
#include "app/Sources/Components/GradientGlowStrokeView.hpp"
#include "app/Sources/Components/ListRow.hpp"
#include "app/Sources/Components/RiveView.hpp"
#include "app/Sources/Components/TickedSlider.hpp"
#include "app/Sources/Components/ZelNumberStepper.hpp"
#include "app/Sources/Components/ZelSegmentedPicker.hpp"
#include "app/Sources/Components/DragDestinationIndicator.hpp"
#include "app/Sources/Components/ErrorMessageView.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/Components/OverlayContentView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/TagsView.hpp"
#include "app/Sources/Components/TaskCheckboxButtonView.hpp"
#include "app/Sources/Components/WarningView.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/StackLayout.hpp"
#include "platform/UI/Symbols.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::harness;
namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;

// A gallery of every control in one appearance, painted on that appearance's background.
class Gallery final : public QWidget {
 public:
  // Without an appearance the gallery follows the desktop's, as the program's windows do.
  explicit Gallery(std::optional<ZelCore::Appearance> appearance) : appearance_(appearance) {
    // Set before any control is added, so that controls join a gallery whose appearance is already
    // decided. Left unset, the widget has no override and the desktop's scheme applies.
    if (appearance) Theme::setAppearance(*this, *appearance);
    column_ = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 12, .alignment = UI::Alignment::leading}, this);
    column_->setContentsMargins(16, 16, 16, 16);
  }
  // The gallery becomes the parent and so deletes the control with itself; callers pass a fresh
  // `new` and keep no ownership.
  void add(QWidget* w, UI::ItemOptions options = {}) {
    w->setParent(this);
    column_->add(w, options);
  }
  // Wraps the widgets in a holder of their own, which becomes one item of the column. Each widget
  // is a child of the holder and the holder a child of the gallery, so deleting the gallery frees
  // them all.
  void row(std::initializer_list<QWidget*> widgets) {
    auto* r = new QWidget(this);
    auto* layout = new UI::StackLayout(UI::StackLayout::Kind::horizontal, {.spacing = 10}, r);
    for (auto* w : widgets) {
      w->setParent(r);
      layout->add(w);
    }
    column_->add(r);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Resolving against `this` looks the appearance up at each paint, so a change of desktop
    // scheme shows with the next repaint. A colour resolved once in the constructor would stay at
    // the old scheme and break the live switch test.
    p.fillRect(rect(), appearance_ ? Theme::resolve(DC::background(), *appearance_) : Theme::resolve(DC::background(), this));
  }

 private:
  std::optional<ZelCore::Appearance> appearance_;
  UI::StackLayout* column_;
};

// A symbol fitted to the whole view, as an illustration.
class FittedSymbol final : public QWidget {
 public:
  FittedSymbol(std::string name, QColor color) : name_(std::move(name)), color_(color) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The size follows the widget's width alone, while the target rectangle is the full widget, so
    // a resize scales the symbol without any stored state.
    Platform::UI::Symbols::draw(p, name_, QRectF(rect()), {.size = static_cast<double>(width()), .color = color_});
  }

 private:
  std::string name_;
  QColor color_;
};

// The card and onboarding illustrations side by side, each in a 160 by 107 frame.
class IllustrationSheet final : public QWidget {
 public:
  // The appearance is kept for the colours resolved in paintEvent() and also set on the widget, so
  // both agree.
  explicit IllustrationSheet(ZelCore::Appearance appearance) : appearance_(appearance) { Theme::setAppearance(*this, appearance); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Theme::resolve(DC::background(), appearance_));
    const char* names[] = {"calendar-card-detail", "starter-guide-card-detail", "whats-new-card-detail", "day-summary-tutorial",
                           "onboarding-preview", "onboarding-text", "kob-rant-team-logo"};
    int i = 0;
    for (const char* name : names) {
      // Three frames to a row: columns are 176 apart (160 plus a gap of 16) and rows 123 apart
      // (107 plus 16). Index 4 is column 1 of row 1, at x = 16 + 176 = 192 and y = 16 + 123 = 139.
      // The seventh image, index 6, starts the third row at y = 262 and ends at 369, inside the
      // 400 high sheet.
      const QRectF frame(16 + (i % 3) * 176, 16 + (i / 3) * 123, 160, 107);
      // The tint is chosen against the background, black on light and white on dark, so
      // single-colour artwork stays visible in both.
      VornaImages(name).draw(p, frame, appearance_ == ZelCore::Appearance::dark ? QColor(Qt::white) : QColor(Qt::black));
      ++i;
    }
  }

 private:
  ZelCore::Appearance appearance_;
};

// The glow's own colours at evenly spaced places: the view draws random places each time it is
// shown, and a snapshot must look the same in every run.
std::vector<GlowStop> evenGlowStops() {
  std::vector<GlowStop> stops = GradientGlowStrokeView::makeStops();
  // Sorting by colour value makes the order independent of the order in which makeStops() returns
  // the stops; even spacing alone would still let colours swap places between runs.
  std::sort(stops.begin(), stops.end(), [](const GlowStop& a, const GlowStop& b) { return a.color.rgba() < b.color.rgba(); });
  for (std::size_t i = 0; i < stops.size(); ++i) {
    // Puts each stop in the middle of its equal share of the range 0 to 1, so none sits on an end.
    // Four stops would land at 0.125, 0.375, 0.625 and 0.875. An empty list skips the loop, so
    // there is no division by zero.
    stops[i].location = (static_cast<double>(i) + 0.5) / static_cast<double>(stops.size());
  }
  return stops;
}

// Returns the folder for the pictures and, when the variable is unset or empty, also sets it, so
// later readers in this process get the same folder. Call it before the first snapshot of a test.
QString snapshotFolder() {
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); set && *set) return QString::fromLocal8Bit(set);
  const QString folder = QCoreApplication::applicationDirPath() + "/snapshots/components";
  qputenv("VORNA_SNAPSHOTS", folder.toLocal8Bit());
  return folder;
}

TEST(ControlSnapshots, EveryControlInLightAndDark) {
  const QString folder = snapshotFolder();
  // The tags go into shared state before any gallery is built, because TagsView below is given
  // only the ids "a", "b" and "c" and no titles or colours. The value is shared, so it remains set
  // after this test.
  Platform::Shared<Platform::IdentifiedArray<ZelCore::UserTag>>(DesignKeys::allTags)
      .set(Platform::IdentifiedArray<ZelCore::UserTag>(std::vector<ZelCore::UserTag>{
          {"a", "Work", "3E95FF", Platform::Date(0)}, {"b", "Errands", "FE7100", Platform::Date(0)},
          {"c", "Health", "32B835", Platform::Date(0)}}));
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string suffix = appearance == ZelCore::Appearance::light ? "light" : "dark";
    Gallery g(appearance);
    // States that differ by one flag stand next to each other, such as done and not done or on,
    // off and disabled, so that a difference in drawing is easy to see.
    g.row({new TaskCheckboxButtonView({.color = DC::gray(), .done = false}),
           new TaskCheckboxButtonView({.color = DC::gray(), .done = true}),
           new AnimatedSwitch({.isOn = false}), new AnimatedSwitch({.isOn = true}),
           new AnimatedSwitch({.isOn = true, .isDisabled = true}), new DraftBadge(),
           new LoaderView({.size = 28}), new CloseButton({.style = CloseButton::Style::opaque}),
           new ZelIcon({.imageName = "star.fill", .style = ZelCore::TextStyle::title2, .color = DC::yellow()}),
           new ZelIcon({.imageName = "heart.fill", .style = ZelCore::TextStyle::title2, .color = DC::red()}),
           new ZelIcon({.imageName = "planner", .style = ZelCore::TextStyle::title2, .color = DC::neutral()})});
    g.row({new ZelIconButton({.icon = "calendar", .title = "Date"}),
           new ZelIconButton({.buttonLayout = IconButtonLayout::iconText, .icon = "plus", .title = "Add task", .isSelected = true}),
           new ZelIconButton({.buttonLayout = IconButtonLayout::iconText, .buttonStyle = IconButtonStyle::active,
                              .icon = "flag.fill", .title = "Priority"}),
           new ZelIconButton({.alignment = ControlAlignment::trailing, .buttonLayout = IconButtonLayout::iconText,
                              .buttonStyle = IconButtonStyle::destructive, .icon = "trash", .title = "Delete"})});
    g.add(new ZelButton({.text = "Get started", .style = ZelButtonStyle::primary, .trailingIcon = "chevron.down"}),
          {.alignment = UI::Alignment::fill});
    g.add(new ZelButton({.text = "Maybe later", .style = ZelButtonStyle::secondary}), {.alignment = UI::Alignment::fill});
    g.add(new PickerButton({.icon = "calendar", .iconColor = DC::customAccent(), .title = "Tomorrow", .titleColor = DC::neutral(),
                            .subtitle = LocalizedStringKey("Wed"), .isSelected = true}),
          {.alignment = UI::Alignment::fill});
    // The same control as above in its multi-select form, with a description in place of the
    // subtitle. Both are selected, which puts the two kinds of selection mark in one picture.
    g.add(new PickerButton({.icon = "tag.fill", .iconColor = DC::green(), .title = "Work", .titleColor = DC::neutral(),
                            .description = LocalizedStringKey("Tasks of the office and meetings."), .isSelected = true,
                            .multiSelect = true}),
          {.alignment = UI::Alignment::fill});
    g.add(new PickerButton({.buttonStyle = ZelButtonStyle::destructive, .icon = "trash", .title = "Delete project", .multiSelect = true}),
          {.alignment = UI::Alignment::fill});
    g.row({new AlertButton({.title = "Cancel", .hint = AlertButton::KeyHint::escape}),
           new AlertButton({.title = "Save", .style = AlertActionStyle::primary, .hint = AlertButton::KeyHint::returnKey}),
           new AlertButton({.title = "Delete", .style = AlertActionStyle::destructive, .hint = AlertButton::KeyHint::returnKey})});
    g.add(new TagsView({.tagIDs = {"a", "b", "c"}, .onAddTagTap = [] {}}), {.alignment = UI::Alignment::fill});
    // No tag ids here, so this shows the view with nothing but its way to add a tag.
    g.add(new TagsView({.onAddTagTap = [] {}}));
    g.add(new ErrorMessageView({.color = DC::red(), .message = "The calendar could not be reached. Check the connection and try again.",
                                .title = "Sync failed"}),
          {.alignment = UI::Alignment::fill});
    g.add(new OverlayContentView({.title = "New task", .description = LocalizedStringKey("Adds a task to the inbox."),
                                  .shortcut = QKeySequence(Qt::CTRL | Qt::Key_N)}));
    g.add(new WarningView({.warning = Warning::withResolvedTitle("Project duplicated", std::nullopt, WarningType::success)}));
    g.add(new DragDestinationIndicator({}), {.padding = {4, 0, 4, 0}, .alignment = UI::Alignment::fill});
    g.add(new ModalHeaderView({.title = "Edit project", .description = LocalizedStringKey("Change the title and the colour."),
                               .showDraftBadge = true, .closeButtonAction = [] {}}),
          {.alignment = UI::Alignment::fill});
    g.add(new ModalButtonsView({.primaryButtonTitle = LocalizedStringKey("Save"), .secondaryButtonTitle = LocalizedStringKey("Cancel"),
                                .primaryButtonAction = [] {}, .secondaryButtonAction = [] {}}),
          {.alignment = UI::Alignment::fill});
    harness().show(g, {520, 1000});
    // The picture has to be written, but it is not compared with a stored one: a change in looks
    // is found by viewing the files, not by a failing test.
    const QString path = harness().snapshot(g, "controls-" + suffix);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();

    // The alert gets a window of its own instead of a place in the gallery, so that it is laid out
    // at its own size. The host takes ownership of the alert through the parent argument.
    QWidget alertHost;
    Theme::setAppearance(alertHost, appearance);
    auto* alert = new AlertView({.title = "Delete project?", .description = LocalizedStringKey("Its tasks move to the deleted list."),
                                 .action = {"Delete", AlertActionStyle::destructive, [] {}}},
                                &alertHost);
    auto* layout = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 0}, &alertHost);
    layout->add(alert, {.alignment = UI::Alignment::fill});
    harness().show(alertHost, {420, 260});
    EXPECT_FALSE(harness().snapshot(alertHost, "alert-" + suffix).isEmpty());
  }
  // Checked after the snapshots, so it confirms that the folder returned at the start is one that
  // exists once they have been written.
  EXPECT_TRUE(QDir(folder).exists());
}

// The input controls and surfaces: stepper, segmented picker, ticked slider, list rows, the tray
// header on its gradient, the glow outline, and the animation view (playing, and its placeholder).
TEST(ControlSnapshots, InputsAndSurfacesInLightAndDark) {
  snapshotFolder();
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string suffix = appearance == ZelCore::Appearance::light ? "light" : "dark";
    // The controls' bindings capture these variables by reference. They are declared before the
    // gallery so that they are destroyed after it; the other way round, a control could read a
    // dead variable while the gallery is torn down.
    std::int64_t interval = 3;
    std::string frequency = "weekly";
    double factor = 1.0;
    Gallery g(appearance);
    // The first stepper starts at 3 within 1 to 99 and can go both ways. The second is held at 1,
    // the lower end of 1 to 5, to show how the control looks when it can't go lower; a constant
    // binding is enough, as nobody presses it.
    g.row({new ZelNumberStepper({.accessibilityLabel = "Every", .value = {[&] { return interval; }, [&](std::int64_t v) { interval = v; }},
                                 .range = {1, 99}, .step = 1}),
           new ZelNumberStepper({.accessibilityLabel = "At the bound", .value = Binding<std::int64_t>::constant(1), .range = {1, 5}, .step = 1})});
    g.add(new ZelSegmentedPicker<std::string>({.selection = {[&] { return frequency; }, [&](std::string v) { frequency = v; }},
                                               .items = {{"daily", "Daily", "daily"}, {"weekly", "Weekly", "weekly"},
                                                         {"monthly", "Monthly", "monthly"}, {"yearly", "Yearly", "yearly"}}}),
          {.alignment = UI::Alignment::fill});
    // Five ticks over 0.95 to 1.15 lie (1.15 - 0.95) / 4 = 0.05 apart. The value 1.0 is therefore
    // on the second tick, the one labelled "Default"; changing the range or the number of ticks
    // moves the labels to other values.
    g.add(new TickedSlider({.value = {[&] { return factor; }, [&](double v) { factor = v; }}, .range = {0.95, 1.15}, .numberOfTickMarks = 5,
                            .tickLabels = {"Small", "Default", "Large", "X-Large", "XX-Large"}}),
          {.alignment = UI::Alignment::fill});
    g.add(new ListRow({.color = "3E95FF", .icon = "calendar", .navigatorIndicator = "chevron.right", .showDivider = true, .title = "Calendars"}),
          {.alignment = UI::Alignment::fill});
    // An empty title makes the row fall back to its placeholder, and this last row goes without
    // the divider.
    g.add(new ListRow({.color = "FE7100", .icon = "bell.fill", .showDivider = false, .title = "", .titlePlaceholder = "Untitled"}),
          {.alignment = UI::Alignment::fill});
    // The header receives a name and a function that makes the view, not a finished widget, so it
    // decides when to create its background and owns the result.
    const ChildView background{"gradient", [] {
                                 return std::make_unique<AnimatedGradient>(AnimatedGradient::Props{
                                     .colors = {DC::customAccent(), ZelCore::ThemedColor::same(ZelCore::Color::fromHex("586AE2"))},
                                     .duration = 4, .startPoint = {0, 1}, .endPoint = {1, 0}, .cornerRadius = 0});
                               }};
    const ChildView illustration{"person", [] {
                                   return std::make_unique<FittedSymbol>("person.crop.circle.fill", Theme::white(0.25));
                                 }};
    g.add(new ExpandedTrayHeaderView({.title = "Vorna Account",
                                      .description = LocalizedStringKey("Take advantage of Cloud Sync by connecting a Vorna Account to the app."),
                                      .closeButtonAction = [] {},
                                      .background = background,
                                      .backgroundContent = illustration}),
          {.alignment = UI::Alignment::fill});
    auto* card = new QWidget();
    card->setFixedSize(220, 56);
    auto* gradient = new AnimatedGradient({.colors = {DC::customAccent(), DC::purple()}, .duration = 1});
    gradient->setFixedSize(220, 56);
    g.row({card, gradient});
    // The glow is attached to an existing widget and not added as a control, which is why a bare
    // fixed-size card stands in the row. Passing evenGlowStops replaces the random generator,
    // including at later updates, which ask for stops again and get the same ones.
    GradientGlowStrokeView::attach(*card, {.shape = GradientGlowStrokeView::roundedRect(12), .lineWidths = {1.5, 3}, .blurs = {0, 6},
                                           .updateInterval = 3, .animationDurations = {1, 1.5},
                                           .gradientGenerator = evenGlowStops});
    // Both views have a fixed size, so the row keeps its shape whether or not the animation file
    // can be loaded.
    auto* playing = new RiveView({.fileName = "vorna-animation"});
    playing->setFixedSize(48, 48);
    auto* placeholder = new RiveView({.fileName = "missing-animation"});
    placeholder->setFixedSize(48, 48);
    g.row({playing, placeholder});
    harness().show(g, {520, 720});
    EXPECT_FALSE(harness().snapshot(g, "inputs-" + suffix).isEmpty());

    IllustrationSheet sheet(appearance);
    harness().show(sheet, {560, 400});
    EXPECT_FALSE(harness().snapshot(sheet, "illustrations-" + suffix).isEmpty());
  }
}

// The desktop's scheme as the portal announces it (0 no preference, 1 dark, 2 light).
void announceScheme(unsigned value) {
  // Feeds the value into the settings object shared by the whole process, so it reaches each view
  // that follows the desktop. settle() then lets the views react before the caller takes a
  // picture.
  Platform::UI::DesktopSettings::shared().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(value));
  harness().settle();
}

// A live switch of the desktop between light and dark repaints shown views as if they had been
// made in the new scheme, both ways: painted colours, tinted labels and symbols, text fields.
TEST(ControlSnapshots, ALiveSchemeSwitchLooksLikeAStartInThatScheme) {
  snapshotFolder();
  // Built by a function so that the shown gallery and the fresh ones have the same controls and
  // the same 360 by 320 size. Images of different sizes are never equal, whatever they show. No
  // appearance is passed, since a fixed one would ignore the switch.
  const auto gallery = [] {
    auto g = std::make_unique<Gallery>(std::nullopt);
    g->add(new WarningView({.warning = Warning::withResolvedTitle("Project duplicated", std::nullopt, WarningType::success)}));
    g->add(new ZelButton({.text = "Maybe later", .style = ZelButtonStyle::secondary}), {.alignment = UI::Alignment::fill});
    g->add(new PickerButton({.icon = "calendar", .iconColor = DC::customAccent(), .title = "Tomorrow", .titleColor = DC::neutral(),
                             .subtitle = LocalizedStringKey("Wed"), .isSelected = true}),
           {.alignment = UI::Alignment::fill});
    g->add(new EditorTextField({.sourceText = "Trip to the coast", .textColor = DC::neutral()}), {.alignment = UI::Alignment::fill});
    g->add(new ModalHeaderView({.title = "Edit project", .description = LocalizedStringKey("Change the title and the colour."),
                                .closeButtonAction = [] {}}),
           {.alignment = UI::Alignment::fill});
    harness().show(*g, {360, 320});
    return g;
  };
  // Without the keyboard focus, which moves to the newest window.
  const auto image = [](QWidget& g) {
    // Clearing the focus comes before settle(), so that the focus ring or text cursor is gone by
    // the time of the grab. Without it, the newer gallery would have the focus and the older one
    // not, and the images would differ for that reason alone.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    harness().settle();
    return g.grab().toImage();
  };
  // Light is announced explicitly and not assumed, so the result doesn't depend on the desktop
  // that runs the test.
  announceScheme(2);
  const auto shown = gallery();
  const QImage light = image(*shown);
  announceScheme(1);
  // `shown` is the same gallery as before, made in light; only the scheme has changed since its
  // first picture.
  const QImage switched = image(*shown);
  harness().snapshot(*shown, "live-scheme-switched-dark");
  {
    // Made while dark is in force, so it never had light colours to hold on to. The block destroys
    // it before the next switch, which then has only `shown` to repaint.
    const auto fresh = gallery();
    EXPECT_EQ(switched, image(*fresh)) << "a view shown in light and switched to dark";
  }
  // Guards the comparison above: if the switch had no effect at all, both galleries would be
  // light, the images would match and the test would prove nothing.
  EXPECT_NE(switched, light);
  announceScheme(2);
  // The way back is tested on its own, because a view could take up dark correctly and then keep
  // some of it. It is compared with a fresh gallery, as before.
  const QImage back = image(*shown);
  {
    const auto fresh = gallery();
    EXPECT_EQ(back, image(*fresh)) << "and back to light";
  }
  harness().snapshot(*shown, "live-scheme-switched-light");
  // Goes back to no preference, so that tests run later in this process don't inherit the light
  // scheme announced here.
  announceScheme(0);
}

}  // namespace
