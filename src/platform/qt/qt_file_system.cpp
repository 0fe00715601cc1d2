#include "platform/qt/qt_file_system.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

// The question goes to a checker, a child process: a file system that never answers (a
// share whose server has gone) holds the checker in the kernel, where nothing can end it,
// and not a thread of this program, which then could not end either. The asking thread
// only waits for the answer, a wait that ends with the program. A checker serves one
// question at a time and lives on for the next: a new process at every click costs the
// click more than the question itself. One that never answers keeps its asking thread, and
// the next question gets a checker of its own.
struct Checker {
  pid_t pid = -1;
  int socket = -1;  // one message a question (the path's bytes), one byte an answer
};

// How many checkers wait for a question: one serves a click; more come only while one is
// held up or busy with another question, and those go once they answer.
constexpr std::size_t kCheckersKept = 1;

// In the checker, from fork() on: the program has other threads, so only calls that are
// safe after a fork are made here, and nothing is allocated.
[[noreturn]] void ServeInChild(int socket) {
  // Signals end it as they would any program, not through the parent's handlers.
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // None of the parent's files stays open in a checker that may live on, stuck, after the
  // parent has ended: the instance lock above all.
  if (socket > 3) close_range(3, static_cast<unsigned>(socket - 1), 0);
  close_range(static_cast<unsigned>(socket + 1), ~0U, 0);
  char name[PATH_MAX + 1];
  for (;;) {
    const ssize_t got = recv(socket, name, sizeof name, 0);
    if (got < 0 && errno == EINTR) continue;
    // The parent has closed its end, or has ended: so does the checker. (An empty path is
    // never asked, so an empty message is the end.)
    if (got <= 0) _exit(0);
    char folder = 0;
    // stat() follows symbolic links, so a link to a folder counts as the folder.
    if (got < PATH_MAX) {
      name[got] = '\0';
      struct stat status {};
      folder = stat(name, &status) == 0 && S_ISDIR(status.st_mode) ? 1 : 0;
    }
    if (send(socket, &folder, 1, MSG_NOSIGNAL) != 1) _exit(0);
  }
}

std::optional<Checker> StartChecker() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    ServeInChild(ends[1]);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return std::nullopt;
  }
  return Checker{child, ends[0]};
}

// A checker that is not asked again: its end of the socket closed, it ends, and it is
// reaped here so that no zombie stays. Only for one that is not held in the kernel (it has
// answered, or its socket is broken because it has ended), so the wait is short.
void Retire(const Checker& checker) {
  close(checker.socket);
  while (waitpid(checker.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The checker's answer, or nothing when it has ended without one.
std::optional<bool> Ask(const Checker& checker, const QByteArray& name) {
  ssize_t sent = 0;
  do {
    sent =
        send(checker.socket, name.constData(), static_cast<std::size_t>(name.size()), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent != name.size()) return std::nullopt;
  char folder = 0;
  ssize_t got = 0;
  do {
    got = recv(checker.socket, &folder, 1, 0);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return std::nullopt;
  return folder == 1;
}

}  // namespace

struct QtFileSystem::Checkers {
  std::mutex mutex;
  std::vector<Checker> idle;  // guarded by mutex

  std::optional<Checker> Take() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (idle.empty()) return std::nullopt;
    const Checker checker = idle.back();
    idle.pop_back();
    return checker;
  }

  void Give(const Checker& checker) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (idle.size() < kCheckersKept) {
        idle.push_back(checker);
        return;
      }
    }
    Retire(checker);
  }

  ~Checkers() {
    // Every idle checker waits for a question, which the closed socket ends at once.
    for (const Checker& checker : idle) Retire(checker);
  }
};

QtFileSystem::QtFileSystem() : checkers_(std::make_shared<Checkers>()) {}

QtFileSystem::~QtFileSystem() = default;

bool QtFileSystem::IsDirectory(const std::u16string& path) {
  if (path.empty()) return false;
  const QByteArray name = QFile::encodeName(ToQString(path));
  if (name.contains('\0')) return false;
  // Longer than any path the system takes: no folder, and more than a checker reads.
  if (name.size() >= PATH_MAX) return false;
  // This question's own hold on the checkers: the program may drop its own while a
  // checker is stuck.
  const std::shared_ptr<Checkers> checkers = checkers_;
  // A waiting checker may have ended since its last answer (killed from outside): the
  // question then goes to a new one.
  if (const std::optional<Checker> waiting = checkers->Take()) {
    if (const std::optional<bool> folder = Ask(*waiting, name)) {
      checkers->Give(*waiting);
      return *folder;
    }
    Retire(*waiting);
  }
  const std::optional<Checker> fresh = StartChecker();
  if (!fresh) return false;
  const std::optional<bool> folder = Ask(*fresh, name);
  if (!folder) {
    Retire(*fresh);
    return false;
  }
  checkers->Give(*fresh);
  return *folder;
}

}  // namespace koropon
