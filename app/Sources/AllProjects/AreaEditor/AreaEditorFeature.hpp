#pragma once

// The area editor: renames an area, gives it another colour or icon, and deletes it after a
// confirmation. Every edit changes the editor's working copy `area` at once and starts one save of
// that one field through the area store; a failed save is logged and shown as a warning and is
// not undone in the editor. Saves of one area reach the store in the order of their actions, and
// each changes only its own field, so overlapping saves never lose one another's change.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "core/Sources/Models/Area.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

struct AreaEditorFeature {
  struct State {
    explicit State(ZelCore::Area editedArea);

    ZelCore::Area area;
    std::vector<std::string> availableIcons;
    std::optional<FieldType> focusedField;
    std::optional<std::string> highlightedColor;
    std::optional<std::string> highlightedIcon;
    std::string id;
    bool isHoveringDelete = false;
    bool isHoveringTitle = false;
    bool showColorPicker = false;
    bool showDeleteConfirmation = false;
    bool showIconPicker = false;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, area, availableIcons, focusedField, highlightedColor, highlightedIcon, id, isHoveringDelete,
                 isHoveringTitle, showColorPicker, showDeleteConfirmation, showIconPicker)
  };

  struct ColorTapped {
    std::string color;
    bool operator==(const ColorTapped&) const = default;
  };
  struct IconTapped {
    std::string icon;
    bool operator==(const IconTapped&) const = default;
  };
  struct SetFocusedField {
    std::optional<FieldType> field;
    bool operator==(const SetFocusedField&) const = default;
  };
  struct TitleFieldHovered {
    bool hover = false;
    bool operator==(const TitleFieldHovered&) const = default;
  };
  struct UpdateAreaTitle {
    std::string title;
    bool operator==(const UpdateAreaTitle&) const = default;
  };
  using ClosePickers = Platform::Tag<"closePickers">;
  using ColorButtonTapped = Platform::Tag<"colorButtonTapped">;
  using DeleteButtonTapped = Platform::Tag<"deleteButtonTapped">;
  using DeleteConfirmationButtonTapped = Platform::Tag<"deleteConfirmationButtonTapped">;
  using IconButtonTapped = Platform::Tag<"iconButtonTapped">;

  using Binding = Platform::BindingAction<State>;
  using Action = std::variant<Binding, ColorTapped, IconTapped, SetFocusedField, TitleFieldHovered, UpdateAreaTitle,
                              ClosePickers, ColorButtonTapped, DeleteButtonTapped, DeleteConfirmationButtonTapped,
                              IconButtonTapped>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
