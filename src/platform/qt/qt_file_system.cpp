#include "platform/qt/qt_file_system.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <chrono>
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

// Sends the question; false when the checker has ended.
bool Send(const Checker& checker, const QByteArray& name) {
  ssize_t sent = 0;
  do {
    sent =
        send(checker.socket, name.constData(), static_cast<std::size_t>(name.size()), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == name.size();
}

// Whether the checker's answer is there to read within `wait_ms` (-1: however long it
// takes); true also when it has ended, which the read then tells.
bool AnswerWithin(const Checker& checker, int wait_ms) {
  pollfd ready{checker.socket, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (int left = wait_ms;;) {
    const int got = poll(&ready, 1, left);
    if (got > 0) return true;
    if (got == 0 || errno != EINTR) return got != 0;
    if (wait_ms >= 0) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    }
  }
}

// The checker's answer to the question sent, or nothing when it has ended without one.
std::optional<bool> Answer(const Checker& checker) {
  char folder = 0;
  ssize_t got = 0;
  do {
    got = recv(checker.socket, &folder, 1, 0);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return std::nullopt;
  return folder == 1;
}

// The name the checker is asked about, or nothing for a path that names no folder anyway
// (asked of no checker).
std::optional<QByteArray> QuestionFor(const std::u16string& path) {
  if (path.empty()) return std::nullopt;
  QByteArray name = QFile::encodeName(ToQString(path));
  if (name.contains('\0')) return std::nullopt;
  // Longer than any path the system takes: no folder, and more than a checker reads.
  if (name.size() >= PATH_MAX) return std::nullopt;
  return name;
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

// A question sent to a checker, whose answer is awaited on the socket.
class QtFileSystem::CheckerQuestion final : public FileSystem::Question {
 public:
  // Sends `name` (nothing for a path that names no folder anyway) to a waiting checker, or
  // to a new one when none waits or the waiting one has ended.
  CheckerQuestion(std::shared_ptr<Checkers> checkers, std::optional<QByteArray> name)
      : checkers_(std::move(checkers)), name_(std::move(name)) {
    if (!name_) return;
    asked_ = checkers_->Take();
    if (asked_ && !Send(*asked_, *name_)) AskAnew();
    if (!asked_) AskAnew();
  }

  // A question never awaited: its checker is not asked again. It is not waited for here
  // (it may be stuck), so it stays a zombie until the program ends.
  ~CheckerQuestion() override {
    if (asked_) close(asked_->socket);
  }

  std::optional<bool> Answer(std::uint32_t wait_ms, std::function<bool()>& rest) override {
    rest = nullptr;
    const int wait = static_cast<int>(std::min<std::uint32_t>(wait_ms, INT_MAX));
    while (asked_) {
      if (!AnswerWithin(*asked_, wait)) {
        // A share that does not answer holds the checker: the question stays with it, and
        // the rest is its answer, awaited wherever the caller waits.
        rest = [checkers = checkers_, held = *asked_] {
          const std::optional<bool> folder = koropon::Answer(held);
          if (!folder) {
            Retire(held);
            return false;
          }
          checkers->Give(held);
          return *folder;
        };
        asked_.reset();
        return std::nullopt;
      }
      if (const std::optional<bool> folder = koropon::Answer(*asked_)) {
        checkers_->Give(*asked_);
        asked_.reset();
        return *folder;
      }
      // A kept checker that had ended (killed from outside) gives way to a new one.
      AskAnew();
    }
    return false;
  }

 private:
  // The question goes to a new checker, once: after a kept one that has ended, or when none
  // waited. Nothing is asked when that fails too.
  void AskAnew() {
    if (asked_) Retire(*asked_);
    asked_.reset();
    if (tried_new_) return;
    tried_new_ = true;
    asked_ = StartChecker();
    if (asked_ && !Send(*asked_, *name_)) {
      Retire(*asked_);
      asked_.reset();
    }
  }

  std::shared_ptr<Checkers> checkers_;
  std::optional<QByteArray> name_;
  std::optional<Checker> asked_;  // the checker that has the question, until its answer
  bool tried_new_ = false;
};

std::unique_ptr<FileSystem::Question> QtFileSystem::SendQuestion(const std::u16string& path) {
  return std::make_unique<CheckerQuestion>(checkers_, QuestionFor(path));
}

// The same question, awaited here for as long as it takes. The question holds the checkers:
// the program may drop its own while a checker is stuck.
bool QtFileSystem::IsDirectory(const std::u16string& path) {
  std::function<bool()> rest;
  return SendQuestion(path)->Answer(UINT32_MAX, rest).value_or(false);
}

}  // namespace koropon
