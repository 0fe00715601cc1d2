// A stand-in for the desktop's opener (xdg-open and its kin) that notes when it was started:
// the moment main runs on the monotonic clock (the one Python's time.perf_counter reads),
// its name and its arguments, as one line appended to opener-starts.log beside its own
// file. It is linked statically, so that little lies between its start and that moment.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  std::string log(self, static_cast<std::size_t>(n));
  log = log.substr(0, log.rfind('/') + 1) + "opener-starts.log";
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%lld.%09ld", static_cast<long long>(now.tv_sec), now.tv_nsec);
  std::string line = stamp;
  for (int i = 0; i < argc; ++i) line += std::string(" ") + argv[i];
  line += '\n';
  // One write of the whole line to a file opened for appending: lines of openers started
  // at once do not mix.
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return 1;
  const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return written ? 0 : 1;
}
