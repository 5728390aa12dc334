#pragma once

// The project board: one collection view of sections, each a header and a column of full-width
// rows (tasks, hosted rows, or the drop placeholder). It is the collection's data source, layout
// delegate and drop delegate, and its one input is setProps (the host's sections, header and
// reordering permission), which the board takes at once, holds back while a drag runs, or stores
// without reloading right after its own drop (TaskBoardModel decides).
//
// Tasks drag within and across sections: the dragged task leaves its section while it flies, a
// placeholder row shows where it would land, and a drop files it between its shown neighbours
// through the task store (a task from the completed section is reopened first). Escape or a drop
// elsewhere slides the row back; a copy taken by another program leaves the task where it was. Only
// drags this board started are taken. Section headers drag by pan: the board folds to its headers,
// a floating image of the header follows the pointer, sections move live, and the order is saved
// once at the end as 0, 1024, 2048, …
//
// Task rows and section titles hold stores: their widgets are kept by task or section id while the
// id is on the board and re-hosted into whatever cell shows it, so a title being typed keeps its
// focus and a ticked row its pending completion across reloads.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Projects/AppKitProject/SectionHeaderView.hpp"
#include "app/Sources/Projects/AppKitProject/TaskBoardModel.hpp"
#include "app/Sources/Projects/ProjectSection/ProjectSectionFeature.hpp"
#include "app/Sources/Tasks/TaskFeature.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/CollectionDataSource.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/FloatingImage.hpp"
#include "platform/UI/FlowLayout.hpp"
#include "platform/UI/Transaction.hpp"

namespace Vorna {

class TaskView;
class ProjectSectionTitleView;

class TaskBoardViewController final : public QWidget,
                                      private Platform::UI::CollectionDataSource,
                                      private Platform::UI::FlowLayoutDelegate,
                                      private Platform::UI::CollectionDropDelegate {
  Q_OBJECT
 public:
  using IndexPath = Platform::UI::IndexPath;
  struct Props {
    std::vector<TaskSection> sections;
    std::optional<ProjectHeaderModel> header;
    std::optional<bool> canReorder;
  };
  static constexpr double taskHorizontalContentPadding = ZelCore::SpacingManager::medium;
  static constexpr double sectionHeaderHorizontalContentPadding = 20;
  static constexpr double taskRowLineSpacing = 2;
  static constexpr double sectionBottomInset = 4;
  static constexpr double bottomContentInset = 64;
  static constexpr double minimumHeaderWidth = 400;
  static constexpr double widthTolerance = 0.5;
  static constexpr double placeholderSeconds = 0.18;
  static constexpr double dropSeconds = 0.22;
  static constexpr double restoreSeconds = 0.12;
  static constexpr double sectionMoveSeconds = 0.25;
  static constexpr double snapshotRadius = ZelCore::Radius::row;
  static constexpr double liftedScale = 1.03;
  static constexpr double liftedShadow = 0.25;
  static constexpr double restingShadow = 0.18;
  static constexpr double snapshotShadowRadius = 12;

  explicit TaskBoardViewController(QWidget* parent = nullptr);
  ~TaskBoardViewController() override;

  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // Re-sizes the rows when the text scale changed since the last call; the host calls it after
  // every setProps.
  void applyFontFactorIfNeeded();

  double oneLineItemHeight() const;
  double twoLineItemHeight() const;
  double toggleRowHeight() const;

  std::function<void()> onToggleCompleted;
  std::function<void(double)> onScrollOffsetChanged;
  std::function<void(bool)> onReorderingChanged;
  // When set, a finished section reorder hands the renumbered sections here instead of saving.
  std::function<void(const std::vector<ZelCore::ProjectSection>&)> persistSectionOrderOverride;

  const TaskBoardModel& model() const { return model_; }
  Platform::UI::CollectionView& collectionView() const { return *collection_; }
  // The kept row widget of a task on the board, if any.
  TaskView* rowOf(const std::string& taskID) const;

  // A task drag from the row at `row`, as a press moved past 3 points starts it; `windowPos` is
  // where the pointer is (the drag image's hot spot).
  void beginTaskDrag(IndexPath row, std::optional<QPointF> windowPos = std::nullopt);
  // A section header's pan, in window coordinates.
  void handleSectionDrag(SectionHeaderView::Pan pan, QPointF windowPos, std::optional<int> index,
                         std::optional<std::string> id);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct KeptRow {
    QPointer<TaskView> view;
    Platform::Store<TaskFeature> store;
    bool archive = false;  // made for the completed or deleted page
  };
  struct KeptTitle {
    QPointer<ProjectSectionTitleView> view;
    Platform::Store<ProjectSectionFeature> store;
  };
  struct AcceptDropContext {
    IndexPath source;
    SectionKind sourceKind;
    IndexPath dropIndexPath;
    std::string destinationSectionID;
    std::optional<IndexPath> placeholderVisible;
    ZelCore::TaskDo storedTask;
  };
  struct PreparedDrop {
    ZelCore::TaskDo moved;
    std::vector<ZelCore::TaskDo> destinationItems;
    int insertIndex = 0;
    IndexPath destinationInserted;
    bool wasDestEmpty = false;
  };
  struct CancelledRestore {
    IndexPath source;
    std::optional<SectionKind> sourceKind;
    int insertIndex = 0;
  };

  // Data source and layout.
  int numberOfSections() const override;
  int numberOfItems(int section) const override;
  Platform::UI::ReusableView& item(Platform::UI::CollectionView& view, IndexPath path) override;
  Platform::UI::ReusableView* header(Platform::UI::CollectionView& view, int section) override;
  QSizeF itemSize(IndexPath path, const Platform::UI::FlowMetrics& defaults) override;
  QSizeF headerSize(int section, const Platform::UI::FlowMetrics& defaults) override;
  double lineSpacing(int section, const Platform::UI::FlowMetrics& defaults) override;
  TaskBoardRowHeights rowHeights() const;
  double rowWidth() const;
  double headerWidth() const;
  std::optional<std::string> groupTitleUnderHeader() const;
  TaskView& keptRow(const ZelCore::TaskDo& task, bool archive);
  ProjectSectionTitleView* keptTitle(const std::string& sectionID);
  void pruneKept();
  void reload();

  // Drops.
  Platform::UI::DropOperation validateDrop(const Platform::UI::DropInfo& info, Platform::UI::DropSpot& proposed) override;
  bool acceptDrop(const Platform::UI::DropInfo& info, Platform::UI::DropSpot spot) override;
  void dropExited(const Platform::UI::DropInfo& info) override;
  bool isOurDrag(const QMimeData* data) const;
  void setDropTarget(std::optional<IndexPath> target);
  bool isDropPlaceholderShown(IndexPath p) const;
  void clearDropTarget();
  std::optional<AcceptDropContext> makeAcceptDropContext(const QMimeData* data, IndexPath proposed) const;
  PreparedDrop prepareAcceptedDrop(const AcceptDropContext& context);
  void persistAcceptedDrop(const AcceptDropContext& context, const PreparedDrop& prepared);
  // The stored state again, after a save that did not go through.
  void showStoredState();

  // The drag's source side.
  void endTaskDrag(const Platform::UI::DragOutcome& outcome);
  std::optional<CancelledRestore> restoreCancelledTask(bool moved);
  void resetTaskDragState();
  void reloadSections(std::vector<int> sections, const Platform::UI::Transaction& tx = Platform::UI::Transaction::none());

  // Sections.
  void beginSectionDrag(int index, const std::string& id);
  void updateSectionDrag(QPointF content);
  void endSectionDrag();
  void persistSectionOrder(std::vector<ZelCore::ProjectSection> renumbered);

  TaskBoardModel model_;
  std::optional<double> lastAppliedFontFactor_;
  std::optional<double> lastAppliedItemHeight_;
  std::optional<IndexPath> itemToReloadAfterMove_;
  Platform::Shared<double> fontFactor_;
  Platform::SharedSubscription fontFactorChanged_;
  Platform::Logger logger_{"MacTaskBoardViewController"};
  QWidget* shelf_ = nullptr;  // kept widgets not shown in a cell
  QPointer<Platform::UI::CollectionView> collection_;
  QPointer<Platform::UI::FloatingImage> sectionSnapshot_;
  std::map<std::string, KeptRow> rows_;
  std::map<std::string, KeptTitle> titles_;
  double lastRowWidth_ = 0;
  mutable std::optional<std::pair<double, TaskBoardRowHeights>> heights_;  // by text scale
  bool dragOwned_ = false;  // a drag this board started has not ended yet
};

}  // namespace Vorna
