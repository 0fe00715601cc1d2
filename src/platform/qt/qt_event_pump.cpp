#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <limits>

namespace koropon {

QtEventPump::QtEventPump() { clock_.start(); }

std::uint32_t QtEventPump::NowMilliseconds() {
  // The low 32 bits, so the clock wraps like the Windows multimedia clock does.
  return static_cast<std::uint32_t>(static_cast<quint64>(clock_.elapsed()));
}

void QtEventPump::WaitForEvents(std::uint32_t timeout_ms) {
  // Once the program has been told to quit, Qt refuses to start another loop (-1 at once).
  // The pause and the folder check then stop waiting; any other caller that waits on gets a
  // short sleep per call, so that it never spins until its deadline.
  constexpr unsigned long kEndingSliceMs = 10;
  if (ending_) {
    QThread::msleep(timeout_ms < kEndingSliceMs ? timeout_ms : kEndingSliceMs);
    return;
  }
  // A nested loop sleeps in the event dispatcher until something arrives and handles every
  // event meanwhile, commands started from the tray included; the timer ends it. Nothing
  // spins.
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire a little early
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  const std::uint32_t max_interval = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
  const int interval = static_cast<int>(timeout_ms < max_interval ? timeout_ms : max_interval);
  timer.start(interval);
  loops_.push_back(&loop);
  struct Pop {
    std::vector<QEventLoop*>& loops;
    ~Pop() { loops.pop_back(); }
  } pop{loops_};
  if (loop.exec() == -1) ending_ = true;
}

void QtEventPump::ProcessPending() { QCoreApplication::processEvents(); }

void QtEventPump::Wake() {
  // Every wait in progress ends: an outer one returns once the inner ones have.
  QMetaObject::invokeMethod(
      &waker_,
      [this] {
        for (QEventLoop* loop : loops_) loop->quit();
      },
      Qt::QueuedConnection);
}

}  // namespace koropon
