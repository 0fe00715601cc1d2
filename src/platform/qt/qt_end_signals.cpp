#include "platform/qt/qt_end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace koropon {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The pipe and the handlers live as long as the process: a signal during the teardown
// after the event loop writes to the pipe, and nothing reads it.
int pipe_fds[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // Non-blocking: a full pipe already holds a request to end.
  [[maybe_unused]] const ssize_t written = ::write(pipe_fds[1], &byte, 1);
  errno = saved;
}

}  // namespace

QtEndSignals::QtEndSignals(std::function<void()> on_end) : on_end_(std::move(on_end)) {
  if (pipe_fds[0] < 0 && ::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_fds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    while (::read(pipe_fds[0], bytes, sizeof bytes) > 0) {
    }
    if (on_end_) on_end_();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // Qt's own system calls carry on after the handler
  for (const int sig : kEndSignals) sigaction(sig, &action, nullptr);
}

QtEndSignals::~QtEndSignals() = default;

}  // namespace koropon
