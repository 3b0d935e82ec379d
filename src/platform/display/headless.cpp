/*
 * Keeps the desktop in memory and plays queued events back in order. Inject and Resize append to
 * the queue that PollEvent drains, while Present gathers clipped areas until a test takes them.
 */
#include "display.h"

namespace platform::display {

HeadlessDisplay::HeadlessDisplay(LONG width, LONG height) : desktop_(width, height) {}

void HeadlessDisplay::Present(const gpi::Region& changed) {
  gpi::Region r = changed;
  r.Intersect(desktop_.Bounds());
  if (r.IsEmpty()) return;
  presented_.Union(r);
  ++presents_;
}

bool HeadlessDisplay::PollEvent(RawEvent* event) {
  if (!event || head_ >= queue_.size()) return false;
  *event = std::move(queue_[head_++]);
  // Slots already read stay in the vector until the last is consumed; then queue and index restart
  // together.
  if (head_ == queue_.size()) {
    queue_.clear();
    head_ = 0;
  }
  return true;
}

bool HeadlessDisplay::WaitEvent(RawEvent* event, int) { return PollEvent(event); }

void HeadlessDisplay::Inject(RawEvent event) { queue_.push_back(std::move(event)); }

void HeadlessDisplay::Resize(LONG width, LONG height) {
  desktop_.Resize(width, height);
  RawEvent e;
  e.type = RawEventType::Resize;
  e.width = desktop_.Width();
  e.height = desktop_.Height();
  queue_.push_back(e);
}

size_t HeadlessDisplay::TakePresentCount() {
  const size_t n = presents_;
  presents_ = 0;
  return n;
}

gpi::Region HeadlessDisplay::TakePresented() {
  gpi::Region r = std::move(presented_);
  // Moving alone does not promise an empty region.
  presented_.Clear();
  return r;
}

}  // namespace platform::display
