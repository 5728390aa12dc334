/*
 * Shows the number of highlighted tasks beside a move and a delete button. The label follows the
 * shared highlight through a binding, while the two actions are static coroutines that read the
 * same shared value themselves when they run. Both get the task store from the dependencies, await
 * its work, and log and show a failure. They differ at the end: a move leaves the highlight alone,
 * a delete takes its ids out of it.
 */
#include "app/Sources/Navigation/MacTray/HighlightEditor.hpp"

#include <cstdint>

#include "app/Sources/Components/ProjectPicker.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayStore.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
// Built at the first call and kept from then on, so both actions share one logger.
const Platform::Logger& logger() {
  static const Platform::Logger l("MacTray");
  return l;
}
}  // namespace

// Only a count of exactly 1 takes the singular, so 0 reads "0 tasks selected".
LocalizedStringKey HighlightEditor::countLabel(std::size_t count) {
  // The word goes in as plain text, so a catalogue keeps one key for both.
  return LocalizedStringKey("%lld %@ selected",
                            {static_cast<std::int64_t>(count), std::string(count == 1 ? "task" : "tasks")});
}

HighlightEditor::HighlightEditor(QWidget* parent)
    : ControlWidget(parent), highlightedTasks_(SharedKeys::highlightedTasks) {
  setAccessibleName(QStringLiteral("Highlighted tasks"));
  using namespace UI::Build;
  // Makes a new shape at each call, since the row needs two separate dividers. The colour is
  // looked up when the shape is drawn.
  const auto divider = [this] {
    return shape([this](QPainter& p, const QRectF& r) {
             p.fillPath(UI::Shapes::roundedRect(r, UI::Shapes::CornerRadii::all(ZelCore::Radius::control)), color(DC::border()));
           })
        .frame(dividerWidth, dividerHeight);
  };
  UI::Box::make(
      this,
      hstack({.spacing = spacing},
             text({}, {.font = font(TextStyle::headline, ZelCore::FontWeight::medium)})
                 .into(label_)
                 .padding(UI::Edges::horizontal, labelPadding),
             divider(),
             control(move_,
                     ZelSelectorButton::Props{
                         .button = {.alignment = ControlAlignment::bottom,
                                    .buttonLayout = IconButtonLayout::iconOnly,
                                    .buttonStyle = IconButtonStyle::normal,
                                    .horizontalPadding = buttonHorizontalPadding,
                                    .icon = "arrow.up.folder.fill",
                                    .systemIcon = true,
                                    .title = "Move Tasks",
                                    .isHoverEnabled = true,
                                    .action = [] {}},
                         .selectorContent =
                             [] {
                               // The button's own action is empty: the work starts when a project
                               // is picked in this panel, which is made anew each time the content
                               // is asked for.
                               return std::make_unique<ProjectPicker>(ProjectPicker::Props{
                                   .onProjectSelected = [](const ZelCore::Project& project) {
                                     // The coroutine is static and gets the id as its own copy, so
                                     // it uses neither this widget nor the picker and can finish
                                     // after both are gone.
                                     Platform::spawn(Platform::MainActor::executor(), moveHighlightedTasks(project.id));
                                   }});
                             }}),
             divider(),
             control(delete_, ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                                   .buttonLayout = IconButtonLayout::iconOnly,
                                                   .buttonStyle = IconButtonStyle::destructive,
                                                   .horizontalPadding = buttonHorizontalPadding,
                                                   .icon = "xmark.bin.fill",
                                                   .systemIcon = true,
                                                   .title = "Delete Tasks",
                                                   .isHoverEnabled = true,
                                                   .isTipEnabled = true,
                                                   .action = [] {
                                                     // Captures nothing: the ids to delete are read from
                                                     // the shared highlight when the coroutine runs.
                                                     Platform::spawn(Platform::MainActor::executor(),
                                                                     deleteHighlightedTasks());
                                                   }})));
  tint(*label_, DC::neutral());
  // The binding reduces the list to its size, as the label depends on nothing else: swapping one
  // highlighted id for another leaves the text as it was.
  host_.bind(highlightedTasks_, [](const std::vector<std::string>& ids) { return ids.size(); },
             [this](std::size_t count, const UI::Transaction&) {
               label_->setText(QString::fromStdString(countLabel(count).localizedText().value_or("")));
               // A longer text, as from 9 to 10 tasks, needs more room, so the layout is asked to
               // measure the row again.
               updateGeometry();
             });
}

HighlightEditor::~HighlightEditor() = default;

QString HighlightEditor::label() const { return label_->text(); }

// Takes the id by value because the coroutine can outlive the project it came from. The highlight
// is not changed here, so after a move the same ids stay highlighted and can be acted on again.
Platform::Async<void> HighlightEditor::moveHighlightedTasks(std::string projectID) {
  try {
    const MacTrayStore store = Platform::Dependency<MacTrayStoreKey>{}();
    auto moving = store.moveTasks(Platform::Shared(SharedKeys::highlightedTasks).value(), std::move(projectID));
    co_await std::move(moving);
  } catch (const Platform::CancellationError&) {
    // Caught ahead of the general handler and passed on, so a cancelled move is neither logged nor
    // shown as an error.
    throw;
  } catch (const std::exception& error) {
    logger().error("Failed to move highlighted tasks: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error moving tasks");
  }
}

Platform::Async<void> HighlightEditor::deleteHighlightedTasks() {
  // A copy taken before the await: the highlight can change while the store works, and the
  // clean-up below must know which ids were really handed over.
  const auto ids = Platform::Shared(SharedKeys::highlightedTasks).value();
  try {
    const MacTrayStore store = Platform::Dependency<MacTrayStoreKey>{}();
    auto deleting = store.deleteTasks(ids);
    co_await std::move(deleting);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    logger().error("Failed to delete highlighted tasks: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error deleting tasks");
    // After a failure the highlight is left whole, so the same tasks can be tried again.
    co_return;
  }
  // Only the deleted ids leave: a highlight changed meanwhile keeps its new tasks.
  Platform::Shared(SharedKeys::highlightedTasks).withLock([&](std::vector<std::string>& highlighted) {
    // With a and b handed to the store and the highlight changed to b and c meanwhile, b is
    // removed and c stays. The ids that stay keep their order.
    std::erase_if(highlighted, [&](const std::string& id) { return std::ranges::find(ids, id) != ids.end(); });
  });
}

}  // namespace Vorna
