#pragma once
// SIGTERM, SIGINT and SIGHUP as a request to end, handled on the UI thread like the exit
// command: a signal handler may only write to a pipe, whose other end Qt's event loop
// watches. Nested loops (the pause, an open menu or dialog) watch it too.
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace koropon {

class QtEndSignals {
 public:
  // Installs the handlers; `on_end` runs on the UI thread once per signal received.
  explicit QtEndSignals(std::function<void()> on_end);
  ~QtEndSignals();
  QtEndSignals(const QtEndSignals&) = delete;
  QtEndSignals& operator=(const QtEndSignals&) = delete;

 private:
  std::function<void()> on_end_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace koropon
