#include "platform/qt/qt_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

// In the child, between fork() and _exit(): the program has other threads, so only calls
// that are safe after a fork are made here.
[[noreturn]] void AnswerInChild(const char* path, int answer) {
  // Signals end it as they would any program, not through the parent's handlers.
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
  // None of the parent's files stays open in a child that may live on, stuck, after the
  // parent has ended: the instance lock above all.
  if (answer > 3) close_range(3, static_cast<unsigned>(answer - 1), 0);
  close_range(static_cast<unsigned>(answer + 1), ~0U, 0);
  struct stat status {};
  // stat() follows symbolic links, so a link to a folder counts as the folder.
  const char folder = stat(path, &status) == 0 && S_ISDIR(status.st_mode) ? 1 : 0;
  [[maybe_unused]] const ssize_t written = write(answer, &folder, 1);
  _exit(0);
}

}  // namespace

bool QtFileSystem::IsDirectory(const std::u16string& path) {
  if (path.empty()) return false;
  const QByteArray name = QFile::encodeName(ToQString(path));
  if (name.contains('\0')) return false;
  // The question goes to a short-lived child process: a file system that never answers
  // (a share whose server has gone) holds the child in the kernel, where nothing can end
  // it, and not a thread of this program, which then could not end either. This thread only
  // waits for the answer, a wait that ends with the program.
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child == 0) AnswerInChild(name.constData(), answer[1]);
  close(answer[1]);
  if (child < 0) {
    close(answer[0]);
    return false;
  }
  char folder = 0;
  ssize_t got = 0;
  do {
    got = read(answer[0], &folder, 1);
  } while (got < 0 && errno == EINTR);
  close(answer[0]);
  // The child ends right after its answer (or already has, when it gave none).
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return got == 1 && folder == 1;
}

}  // namespace koropon
