#include "platform/qt/qt_shell.h"

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

#include "platform/qt/qt_settings_program.h"
#include "platform/qt/qt_text.h"
#include "ports/log.h"
#include "text/path_text.h"

extern char** environ;

namespace koropon {

namespace {

// The opener Qt's default open of a local file starts: xdg-open, found on PATH. Empty inside
// a sandbox, where Qt goes through the desktop's portal instead, or without it.
QByteArray DesktopOpener() {
  static const bool sandboxed =
      QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
  if (sandboxed) return {};
  return QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("xdg-open")));
}

// The opener's end is collected when it comes, so that it leaves no zombie behind; a file
// manager started in the foreground may live for hours.
void CollectEnd(pid_t child, QObject* owner) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (fd < 0) {
    std::thread([child] {
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return;
  }
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, child] {
    waitpid(child, nullptr, WNOHANG);
    notifier->setEnabled(false);
    close(fd);
    notifier->deleteLater();
  });
}

}  // namespace

QtShell::QtShell(QDBusConnection bus) : bus_(std::move(bus)) {}

// The desktop's handler for `url`; a refusal leaves a line in the log and is said at the
// icon.
bool QtShell::OpenUrl(const QUrl& url) {
  if (QDesktopServices::openUrl(url)) return true;
  LogFailure(LogArea::Shell, u"no handler took " + ToU16(url.toDisplayString()));
  Refused(url.isLocalFile() ? url.toLocalFile() : url.toDisplayString());
  return false;
}

bool QtShell::OpenLocal(const QString& path) {
  if (path.isEmpty()) return false;
  const QUrl url = QUrl::fromLocalFile(path);
  const QByteArray opener = DesktopOpener();
  if (opener.isEmpty()) return OpenUrl(url);
  // The same opener with the same argument as Qt's open, in a session of its own as there,
  // but started without Qt's two forks of the whole program: posix_spawn copies none of its
  // memory, which was most of the time from the choice of a folder to its window.
  QByteArray argument = url.toEncoded();
  char* argv[] = {const_cast<char*>(opener.constData()), argument.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int failed = posix_spawn(&child, argv[0], nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    LogFailure(LogArea::Shell, u"could not start " + ToU16(QFile::decodeName(opener)) + u" for " +
                                   ToU16(url.toDisplayString()));
    Refused(path);
    return false;
  }
  CollectEnd(child, &pending_calls_);
  return true;
}

void QtShell::Refused(const QString& what) {
  if (refused_)
    refused_(kOpenRefusedMessage + (u"\n" + Shortened(ToU16(what), kRefusedTargetLimit)));
}

bool QtShell::Execute(ShellVerb verb, const std::u16string& target) {
  const QString text = ToQString(target);
  switch (verb) {
    case ShellVerb::Default:
      return OpenLocal(text);
    case ShellVerb::Explore:
      return ShowFolder(text);
    case ShellVerb::Open:
      return OpenUrl(QUrl(text));
  }
  return false;
}

// The file manager's own window on the folder, asked for over D-Bus; the reply is awaited
// in the event loop, not here, so that a file manager that is still starting does not
// freeze the menus. Without the service, or when the call fails, the folder is opened the
// default way instead.
bool QtShell::ShowFolder(const QString& path) {
  if (path.isEmpty()) return false;
  if (!bus_.isConnected()) return OpenLocal(path);

  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowFolders"));
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &pending_calls_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &pending_calls_,
                   [this, path](QDBusPendingCallWatcher* finished) {
                     if (finished->isError()) OpenLocal(path);
                     finished->deleteLater();
                   });
  return true;
}

void QtShell::OpenShellFolder(ShellFolder folder) {
  if (folder == ShellFolder::ControlPanel) {
    const QString program = FindSettingsProgram(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    // An argument vector, never a command line: nothing here passes through a shell.
    if (program.isEmpty()) {
      LogFailure(LogArea::Shell, u"no settings program for this desktop");
      Refused(QStringLiteral("コントロールパネル"));
    } else if (!QProcess::startDetached(program, QStringList{})) {
      LogFailure(LogArea::Shell, u"could not start " + ToU16(program));
      Refused(program);
    }
  } else if (folder == ShellFolder::RecycleBin) {
    OpenUrl(QUrl(QStringLiteral("trash:///")));
  }
}

}  // namespace koropon
