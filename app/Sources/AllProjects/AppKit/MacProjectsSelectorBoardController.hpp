#pragma once

// The all-projects board: every project as a card in a two-column grid, in the built-in lists,
// the projects without an area and one section per area, over one collection view. It is that
// view's data source, layout delegate and drop delegate, and starts the card and area drags. What
// it knows lives in ProjectsBoardState; this widget turns the state's edits into animated batch
// updates and its queries into cells, headers and sizes.
//
// setProps is the host's update: the sections (built by AllProjectsProjectOrderPersistence), the
// selected project, the width the page grants (0: its own width) and the two handlers. The size
// hint is that width by the content's height.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/AllProjects/AllProjectsBoardSection.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardState.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/CollectionDataSource.hpp"
#include "platform/UI/FlowLayout.hpp"

namespace Platform::UI {
class CollectionView;
}

namespace Vorna {

class MacAllProjectsAreaHeaderView;
class SelectorHostingItem;

class MacProjectsSelectorBoardController final : public ControlWidget,
                                                 public Platform::UI::CollectionDataSource,
                                                 public Platform::UI::FlowLayoutDelegate,
                                                 public Platform::UI::CollectionDropDelegate {
  Q_OBJECT
 public:
  using Sections = std::vector<AllProjectsBoardSection>;

  static constexpr double autoScrollBand = 80;
  static constexpr double autoScrollMaxStep = 14;
  static constexpr double boardUpdateDuration = 0.18;
  static constexpr double fadeOutDuration = 0.12;
  static constexpr double fadeInDuration = 0.14;
  static constexpr double widthTolerance = 0.5;
  // The lifted card of a drag image.
  static constexpr double liftScale = 1.03;
  static constexpr double liftShadowOpacity = 0.22;
  static constexpr double liftShadowRadius = 18;
  static constexpr double liftShadowOffsetY = 6;  // below the card

  struct Props {
    Sections sections;
    std::optional<std::string> selectedProjectID;
    double availableWidth = 0;
    std::function<void(const ZelCore::Project&)> onProjectSelected;
    std::function<void(const std::string& areaID)> onRequestEditArea;
  };

  explicit MacProjectsSelectorBoardController(Props props, QWidget* parent = nullptr);
  ~MacProjectsSelectorBoardController() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The board as a page mounts it, and the sections the page hands it from the shared areas and
  // projects.
  static std::unique_ptr<MacProjectsSelectorBoardController> make(Props props, QWidget* parent = nullptr);
  static Sections currentSections();

  QSize sizeHint() const override;
  // The width the board lays out in: its viewport's, capped by the granted width.
  double layoutWidth() const;
  void refreshLayoutWidth();
  void toggleSection(int section);
  // Scrolls while a drag nears the top or bottom edge; `y` in content coordinates.
  void autoScrollDuringDrag(double y);

  const ProjectsBoardState& state() const { return *state_; }
  Platform::UI::CollectionView& collectionView() const { return *collection_; }
  SelectorHostingItem* itemView(int section, int item) const;
  MacAllProjectsAreaHeaderView* headerView(int section) const;

  // Data source.
  int numberOfSections() const override;
  int numberOfItems(int section) const override;
  Platform::UI::ReusableView& item(Platform::UI::CollectionView& view, Platform::UI::IndexPath path) override;
  Platform::UI::ReusableView* header(Platform::UI::CollectionView& view, int section) override;
  // Layout delegate.
  QSizeF itemSize(Platform::UI::IndexPath path, const Platform::UI::FlowMetrics& defaults) override;
  QSizeF headerSize(int section, const Platform::UI::FlowMetrics& defaults) override;
  Platform::UI::Insets sectionInset(int section, const Platform::UI::FlowMetrics& defaults) override;
  double lineSpacing(int section, const Platform::UI::FlowMetrics& defaults) override;
  double interitemSpacing(int section, const Platform::UI::FlowMetrics& defaults) override;
  // Drop delegate.
  Platform::UI::DropOperation validateDrop(const Platform::UI::DropInfo& info, Platform::UI::DropSpot& proposed) override;
  bool acceptDrop(const Platform::UI::DropInfo& info, Platform::UI::DropSpot spot) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void apply(Sections sections, std::optional<std::string> selectedID);
  void reloadAll();
  void performBoardUpdates(const ProjectsBoardEdits& edits);
  void configureHeader(MacAllProjectsAreaHeaderView& header, int section);
  void refreshHeaders();
  std::optional<int> sectionOf(const MacAllProjectsAreaHeaderView& header) const;
  void handleItemSelection(Platform::UI::IndexPath path);
  Platform::Instant now() const;

  // Card drags.
  bool isOwnProjectDrag(const QMimeData* mime) const;
  void beginProjectDrag(SelectorHostingItem& cell, QPointF windowPos);
  QPointF hotSpot(QPointF windowPos, const QRectF& imageFrame) const;
  bool applyAcceptedProjectDrop(int destination, int insertIndex, bool viaHeader);
  void projectSessionEnded(Qt::DropAction action);
  QPixmap liftedImage(const QWidget& card, QPointF& offset) const;
  Platform::UI::DropOperation headerDropProposed(int section, QPointF local, const QMimeData& mime, bool entering);

  // Area drags.
  void beginAreaDrag(int section, QPointF windowPos);
  void moveDraggedArea(double y);
  void finishAreaDrag();
  void reloadAreaSections();
  std::vector<Platform::UI::IndexPath> visibleProjectItems() const;
  void animateProjectItemsAlpha(double duration, double alpha);

  Props props_;
  std::shared_ptr<ProjectsBoardState> state_ = std::make_shared<ProjectsBoardState>();
  std::unique_ptr<Platform::UI::CollectionView> collection_;  // a child of the board
  std::optional<double> lastKnownLayoutWidth_;
  std::optional<double> explicitLayoutWidth_;
};

}  // namespace Vorna
