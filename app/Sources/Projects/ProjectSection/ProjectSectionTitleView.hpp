#pragma once

// The title of one section on the project board: the section's name with a divider under it, a
// gray highlight while the section is selected, an inline field for renaming (every keystroke is
// stored; Return or Escape ends editing), a context menu with Rename and Delete, and the delete
// confirmation. It draws the section feature's state and turns every gesture into one of its
// actions. The project's own section ("No Section") shows nothing at all.

#include <QPointer>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Projects/ProjectSection/ProjectSectionFeature.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

class QLineEdit;

namespace Platform::UI {
class Box;
class ContextMenu;
class SheetPresentation;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ProjectSectionTitleView final : public ControlWidget {
  Q_OBJECT
 public:
  using Store = Platform::Store<ProjectSectionFeature>;
  struct Props {
    Store store;
  };
  static constexpr double spacing = 4;
  static constexpr double horizontalPadding = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double topPadding = 4;
  static constexpr double cornerRadius = ZelCore::Radius::compact;
  static constexpr double selectedOpacity = 0.25;
  // Nearly clear, so the whole title area takes the pointer even when nothing shows.
  static constexpr double idleOpacity = 0.001;

  explicit ProjectSectionTitleView(Props props, QWidget* parent = nullptr);
  ~ProjectSectionTitleView() override;
  // The store given first stays for the view's life.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // What the view shows now.
  bool showsNothing() const;
  bool isEditingForm() const;
  QString shownTitle() const;
  double dividerOpacity() const;
  double highlightOpacity() const;
  QLineEdit& field() const { return *field_; }
  // The context menu's items as they would be built now.
  QStringList menuTitles() const;
  bool deleteDialogOpen() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void textScaleChanged() override;

 private:
  struct Look {
    bool nothing = true;
    bool editing = false;
    bool selected = false;
    std::string title;
    bool operator==(const Look&) const = default;
  };
  static Look lookOf(const ProjectSectionFeature::State& state);
  void render(const Look& look, const Platform::UI::Transaction& tx);
  void endEditing();
  void send(ProjectSectionFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt);

  Platform::UI::StoreRef<ProjectSectionFeature> store_;
  Look look_;
  Platform::UI::TextLeaf* title_ = nullptr;
  QLineEdit* field_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  bool seeding_ = false;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
