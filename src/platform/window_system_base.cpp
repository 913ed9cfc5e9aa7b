#include "platform/window_system_base.h"

#include <algorithm>

namespace tembrovia {

void WindowSystemBase::AddEventSink(WindowEventSink* sink) {
  if (sink == nullptr) return;
  calls_.Call([this, sink] {
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
  });
}

void WindowSystemBase::RemoveEventSink(WindowEventSink* sink) {
  // On the window thread, so no delivery to the sink is running while it goes.
  calls_.Call([this, sink] { std::erase(sinks_, sink); });
}

void WindowSystemBase::InjectEvent(const WindowEvent& event) {
  {
    std::lock_guard lock(injectedMutex_);
    injected_.push_back(event);
  }
  Wake();
}

bool WindowSystemBase::HasInjected() {
  std::lock_guard lock(injectedMutex_);
  return !injected_.empty();
}

void WindowSystemBase::Deliver(const WindowEvent& event) {
  // A sink may add or remove sinks while it runs: walk a copy.
  const std::vector<WindowEventSink*> sinks = sinks_;
  for (WindowEventSink* sink : sinks) {
    if (std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) sink->OnWindowEvent(event);
  }
}

void WindowSystemBase::DeliverInjected() {
  std::deque<WindowEvent> events;
  {
    std::lock_guard lock(injectedMutex_);
    events.swap(injected_);
  }
  for (const WindowEvent& event : events) Deliver(event);
}

}  // namespace tembrovia
