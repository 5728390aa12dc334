#pragma once

namespace ZelCore {

// The corner radii of the design system, in points, from the thinnest mark to the roundest card.
// A view takes its corners from here; a radius of its own is a named constant at the top of its
// source only when no other view draws it.
struct Radius {
  static constexpr double mark = 3;     // accents and stripes beside a block
  static constexpr double small = 4;    // event blocks, chips, check boxes
  static constexpr double compact = 6;  // pills, outlines, cells of a strip
  static constexpr double control = 8;  // buttons, fields, previews
  static constexpr double row = 10;     // rows and the controls that hold them
  static constexpr double card = 12;    // cards, panels, list boxes
  static constexpr double roomy = 14;   // large cards and bubbles of a conversation
  static constexpr double panel = 16;   // the tray's card and the search bar
  static constexpr double large = 18;   // the largest cards
};

}  // namespace ZelCore
