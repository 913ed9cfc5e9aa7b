// What both backends share: the event sinks, the queue of injected events, and the
// request-and-done calls to the window thread.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/window_system.h"
#include "platform/window_thread_calls.h"

namespace tembrovia {

class WindowSystemBase : public WindowSystem {
 public:
  void AddEventSink(WindowEventSink* sink) override;
  void RemoveEventSink(WindowEventSink* sink) override;
  void InjectEvent(const WindowEvent& event) override;

 protected:
  // On the window thread: hands one event to every sink.
  void Deliver(const WindowEvent& event);
  // On the window thread: delivers the injected events queued so far.
  void DeliverInjected();
  bool HasInjected();

  WindowThreadCalls calls_;

 private:
  std::vector<WindowEventSink*> sinks_;  // window thread only
  std::mutex injectedMutex_;
  std::deque<WindowEvent> injected_;
};

}  // namespace tembrovia
