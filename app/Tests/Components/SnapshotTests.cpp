#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <cstdlib>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/AnimatedSwitch.hpp"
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
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/StackLayout.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::harness;
namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;

// A gallery of every control in one appearance, painted on that appearance's background.
class Gallery final : public QWidget {
 public:
  explicit Gallery(ZelCore::Appearance appearance) : appearance_(appearance) {
    Theme::setAppearance(*this, appearance);
    column_ = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 12, .alignment = UI::Alignment::leading}, this);
    column_->setContentsMargins(16, 16, 16, 16);
  }
  void add(QWidget* w, UI::ItemOptions options = {}) {
    w->setParent(this);
    column_->add(w, options);
  }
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
    p.fillRect(rect(), Theme::resolve(DC::background(), appearance_));
  }

 private:
  ZelCore::Appearance appearance_;
  UI::StackLayout* column_;
};

QString snapshotFolder() {
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); set && *set) return QString::fromLocal8Bit(set);
  const QString folder = QCoreApplication::applicationDirPath() + "/snapshots/components";
  qputenv("VORNA_SNAPSHOTS", folder.toLocal8Bit());
  return folder;
}

TEST(ControlSnapshots, EveryControlInLightAndDark) {
  const QString folder = snapshotFolder();
  Platform::Shared<Platform::IdentifiedArray<ZelCore::UserTag>>(DesignKeys::allTags)
      .set(Platform::IdentifiedArray<ZelCore::UserTag>(std::vector<ZelCore::UserTag>{
          {"a", "Work", "3E95FF", Platform::Date(0)}, {"b", "Errands", "FE7100", Platform::Date(0)},
          {"c", "Health", "32B835", Platform::Date(0)}}));
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string suffix = appearance == ZelCore::Appearance::light ? "light" : "dark";
    Gallery g(appearance);
    g.row({new TaskCheckboxButtonView({.color = DC::gray(), .done = false}),
           new TaskCheckboxButtonView({.color = DC::gray(), .done = true}),
           new AnimatedSwitch({.isOn = false}), new AnimatedSwitch({.isOn = true}),
           new AnimatedSwitch({.isOn = true, .isDisabled = true}), new DraftBadge(),
           new LoaderView(28), new CloseButton(CloseButton::Style::opaque, nullptr),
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
    g.add(new PickerButton({.icon = "tag.fill", .iconColor = DC::green(), .title = "Work", .titleColor = DC::neutral(),
                            .description = LocalizedStringKey("Tasks of the office and meetings."), .isSelected = true,
                            .multiSelect = true}),
          {.alignment = UI::Alignment::fill});
    g.add(new PickerButton({.buttonStyle = ZelButtonStyle::destructive, .icon = "trash", .title = "Delete project", .multiSelect = true}),
          {.alignment = UI::Alignment::fill});
    g.row({new AlertButton({.title = "Cancel", .hint = AlertButton::KeyHint::escape}),
           new AlertButton({.title = "Save", .style = AlertActionStyle::primary, .hint = AlertButton::KeyHint::returnKey}),
           new AlertButton({.title = "Delete", .style = AlertActionStyle::destructive, .hint = AlertButton::KeyHint::returnKey})});
    g.add(new TagsView({"a", "b", "c"}, [] {}), {.alignment = UI::Alignment::fill});
    g.add(new TagsView({}, [] {}));
    g.add(new ErrorMessageView({.color = DC::red(), .message = "The calendar could not be reached. Check the connection and try again.",
                                .title = "Sync failed"}),
          {.alignment = UI::Alignment::fill});
    g.add(new OverlayContentView({.title = "New task", .description = LocalizedStringKey("Adds a task to the inbox."),
                                  .shortcut = QKeySequence(Qt::CTRL | Qt::Key_N)}));
    g.add(new WarningView(Warning::withResolvedTitle("Project duplicated", std::nullopt, WarningType::success)));
    g.add(new DragDestinationIndicator(), {.padding = {4, 0, 4, 0}, .alignment = UI::Alignment::fill});
    g.add(new ModalHeaderView({.title = "Edit project", .description = LocalizedStringKey("Change the title and the colour."),
                               .showDraftBadge = true, .closeButtonAction = [] {}}),
          {.alignment = UI::Alignment::fill});
    g.add(new ModalButtonsView({.primaryButtonTitle = LocalizedStringKey("Save"), .secondaryButtonTitle = LocalizedStringKey("Cancel"),
                                .primaryButtonAction = [] {}, .secondaryButtonAction = [] {}}),
          {.alignment = UI::Alignment::fill});
    harness().show(g, {520, 1000});
    const QString path = harness().snapshot(g, "controls-" + suffix);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();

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
  EXPECT_TRUE(QDir(folder).exists());
}

}  // namespace
