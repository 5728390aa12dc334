#pragma once

// Where a new top-level window opens: centred on the window it belongs to, or on the screen when
// it stands alone, and kept whole on that screen. Window managers that place windows themselves
// may still move it; without one (or where the manager keeps the program's own position) the
// window would otherwise open at the screen's corner.
//
//   WindowPlacement::centre(*dialog, settingsWindow);  // before show()

class QWidget;

namespace Platform::UI::WindowPlacement {

// Moves `window` (a top-level widget, shown or not) so that its frame's centre is that of
// `over`'s frame, or of the available area of the screen it opens on when `over` is null; then
// into that area where it would reach past an edge. A window larger than the area keeps its
// top-left corner at the area's.
void centre(QWidget& window, const QWidget* over = nullptr);

}  // namespace Platform::UI::WindowPlacement
