#pragma once
// The pause's event wait on Qt's event loop.
#include <QElapsedTimer>

#include "platform/event_pump.h"

namespace koropon {

class QtEventPump final : public EventPump {
 public:
  QtEventPump();

  std::uint32_t NowMilliseconds() override;
  void WaitForEvents(std::uint32_t timeout_ms) override;
  void ProcessPending() override;

 private:
  QElapsedTimer clock_;
};

}  // namespace koropon
