#pragma once
// The pause's event wait on Qt's event loop.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <vector>

#include "ports/event_pump.h"

namespace koropon {

class QtEventPump final : public EventPump {
 public:
  QtEventPump();

  std::uint32_t NowMilliseconds() override;
  void WaitForEvents(std::uint32_t timeout_ms) override;
  void ProcessPending() override;
  void Wake() override;
  bool Ending() const override { return ending_; }

 private:
  QElapsedTimer clock_;
  // Lives on the user-interface thread; a wake from a worker is a queued call to it, which
  // Qt drops if the pump is gone by then.
  QObject waker_;
  std::vector<QEventLoop*> loops_;  // the waits in progress, outermost first
  bool ending_ = false;             // Qt refuses to start another loop
};

}  // namespace koropon
