#pragma once

// One item's tags as a horizontally scrolling row of coloured chips, the ids looked up in the
// shared "allTags" when the view is built (ids without a tag show nothing), optionally after an
// add button: "Add Tags" while there is no chip, a round "plus" once there is one.

#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/UserTag.hpp"

namespace Vorna {

class TagView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::UserTag tag;
  };
  explicit TagView(Props props, QWidget* parent = nullptr);
  // A renamed or recoloured tag repaints (and relays out for a new name).
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  const ZelCore::UserTag& tag() const { return props_.tag; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

class TagsView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<std::string> tagIDs;
    std::function<void()> onAddTagTap;  // none: no add button, and the strip takes no clicks
  };
  explicit TagsView(Props props, QWidget* parent = nullptr);
  // The chips are made again only when the tags shown change; the add button stays, its label
  // following whether any chip is shown.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const std::vector<ZelCore::UserTag>& tags() const { return tags_; }
  QWidget* addButton() const;
  QScrollArea* strip() const { return scroll_; }
  QSize sizeHint() const override;

 private:
  class AddTagsButton;
  class ChipStrip;
  // True when the chips were made again.
  bool showTags(std::vector<ZelCore::UserTag> tags);

  Props props_;
  std::vector<ZelCore::UserTag> tags_;
  AddTagsButton* add_ = nullptr;
  ChipStrip* chips_ = nullptr;
  QScrollArea* scroll_;
};

}  // namespace Vorna
