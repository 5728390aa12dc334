#pragma once

// What a section of the project board is and how it shows. The show/hide row carries whether the
// completed tasks are shown now, and that takes part in equality: flipping it changes the section.

namespace Vorna {

struct SectionKind {
  enum class Case { toggleCompleted, normal, emptyState, completed, archivedTimeline };
  Case value = Case::normal;
  bool isShowing = false;  // toggleCompleted only

  static SectionKind toggleCompleted(bool showing) { return {Case::toggleCompleted, showing}; }
  static SectionKind normal() { return {Case::normal}; }
  static SectionKind emptyState() { return {Case::emptyState}; }
  static SectionKind completed() { return {Case::completed}; }
  static SectionKind archivedTimeline() { return {Case::archivedTimeline}; }

  bool is(Case c) const { return value == c; }
  bool operator==(const SectionKind& other) const {
    return value == other.value && (value != Case::toggleCompleted || isShowing == other.isShowing);
  }
};

}  // namespace Vorna
