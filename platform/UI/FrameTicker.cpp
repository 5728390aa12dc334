/*
 * Asks for a repaint of the view on each step and returns its visibility, with start and stop
 * guarded against repeats.
 */
#include "platform/UI/FrameTicker.hpp"

#include <QWidget>

namespace Platform::UI {

FrameTicker::FrameTicker(QWidget& view) : AnimationNode(&view), view_(view) {}

FrameTicker::~FrameTicker() { stop(); }

void FrameTicker::start() {
  if (!ticking()) startTicking();
}

void FrameTicker::stop() {
  if (ticking()) stopTicking();
}

bool FrameTicker::step(double) {
  view_.update();
  return view_.isVisible();
}

}  // namespace Platform::UI
