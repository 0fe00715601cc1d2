// The Wayland clipboard's connection against a stand-in compositor on a socket of the test's
// own: a compositor that is only slow to tell its globals must never read as one without
// clipboard control, which the program would then stop asking for the rest of its run.
#include "platform/qt/wayland_data_control.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "qt_env.h"

namespace koropon {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kBudgetMs = 20;

const char* Name(WaylandRead how) {
  switch (how) {
    case WaylandRead::kRead:
      return "read";
    case WaylandRead::kNoControl:
      return "no control";
    case WaylandRead::kNoAnswer:
      return "no answer";
  }
  return "?";
}

// One message of the wire protocol: sender, opcode, and the words of its arguments.
void PutMessage(std::vector<std::uint32_t>& out, std::uint32_t object, std::uint16_t opcode,
                const std::vector<std::uint32_t>& args) {
  out.push_back(object);
  out.push_back(static_cast<std::uint32_t>((8 + 4 * args.size()) << 16) | opcode);
  out.insert(out.end(), args.begin(), args.end());
}

std::vector<std::uint32_t> Global(std::uint32_t name, const std::string& interface) {
  std::vector<std::uint32_t> args{name, static_cast<std::uint32_t>(interface.size() + 1)};
  std::vector<std::uint32_t> text((interface.size() + 4) / 4, 0);
  std::memcpy(text.data(), interface.data(), interface.size());
  args.insert(args.end(), text.begin(), text.end());
  args.push_back(1);  // version
  return args;
}

// Accepts one client, takes its first two requests (the registry and a sync), and after
// `delay` (or never, when it is negative) tells `globals` and answers the sync.
class StandInCompositor {
 public:
  StandInCompositor(std::vector<std::string> globals, std::chrono::milliseconds delay)
      : globals_(std::move(globals)), delay_(delay) {
    EXPECT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("wayland-stand-in")).toStdString();
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_, 4), 0);
    env_.Set("WAYLAND_DISPLAY", QByteArray::fromStdString(path_));
    EXPECT_EQ(pipe(stop_), 0);
    thread_ = std::thread([this] { Serve(); });
  }

  ~StandInCompositor() {
    close(stop_[1]);
    thread_.join();
    close(stop_[0]);
    close(listener_);
  }

 private:
  // Waits for the socket or for the end of the test, at most `ms` (-1: without end).
  bool Ready(int fd, int ms) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    return poll(fds, 2, ms) > 0 && (fds[0].revents & POLLIN) != 0 && fds[1].revents == 0;
  }

  void Serve() {
    if (!Ready(listener_, -1)) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::size_t got = 0;  // wl_display.get_registry and wl_display.sync: 12 bytes each
    char buffer[64];
    while (got < 24 && Ready(client, -1)) {
      const ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    const bool answer = got >= 24 && (delay_.count() < 0 || !Ready(stop_[0], delay_.count()));
    if (answer && delay_.count() >= 0) {
      std::vector<std::uint32_t> out;
      std::uint32_t name = 1;
      for (const std::string& global : globals_) PutMessage(out, 2, 0, Global(name++, global));
      PutMessage(out, 3, 0, {1});  // wl_callback.done
      PutMessage(out, 1, 1, {3});  // wl_display.delete_id of the callback
      // The client may have given up and gone: no SIGPIPE for that.
      (void)send(client, out.data(), out.size() * 4, MSG_NOSIGNAL);
    }
    Ready(client, -1);  // until the client goes or the test ends
    close(client);
  }

  QTemporaryDir dir_;
  std::string path_;
  testing::ScopedEnv env_;
  std::vector<std::string> globals_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

struct OpenCase {
  const char* what;
  std::vector<std::string> globals;
  std::chrono::milliseconds delay;  // negative: never
  WaylandRead expected;
};

const std::vector<std::string> kControl = {"wl_seat", "zwlr_data_control_manager_v1"};

class WaylandOpenTest : public ::testing::TestWithParam<OpenCase> {};

// A stalled compositor gives up exactly at the budget; each read is one try of the race
// between the clock and the wait, so several are made.
TEST_P(WaylandOpenTest, ReadAndCopyTellNoControlOnlyFromTheGlobals) {
  const OpenCase& c = GetParam();
  for (int attempt = 0; attempt < 8; ++attempt) {
    SCOPED_TRACE(attempt);
    {
      StandInCompositor compositor(c.globals, c.delay);
      ClipboardOffer offer;
      const Clock::time_point start = Clock::now();
      EXPECT_EQ(ReadWaylandClipboard(kBudgetMs, offer), c.expected);
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "the read kept to no budget";
    }
    StandInCompositor compositor(c.globals, c.delay);
    bool no_control = false;
    EXPECT_EQ(WaylandClipboardOwner::Connect(kBudgetMs, no_control), nullptr);
    EXPECT_EQ(no_control, c.expected == WaylandRead::kNoControl);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, WaylandOpenTest,
    ::testing::Values(OpenCase{"never_answers", kControl, std::chrono::milliseconds(-1),
                               WaylandRead::kNoAnswer},
                      OpenCase{"answers_after_the_budget", kControl,
                               std::chrono::milliseconds(kBudgetMs * 5), WaylandRead::kNoAnswer},
                      OpenCase{"seat_without_control",
                               {"wl_seat"},
                               std::chrono::milliseconds(0),
                               WaylandRead::kNoControl},
                      OpenCase{"control_without_seat",
                               {"zwlr_data_control_manager_v1"},
                               std::chrono::milliseconds(0),
                               WaylandRead::kNoControl}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.what); });

}  // namespace

void PrintTo(WaylandRead how, std::ostream* os) { *os << Name(how); }

}  // namespace koropon
