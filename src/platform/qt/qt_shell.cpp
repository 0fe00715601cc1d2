#include "platform/qt/qt_shell.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <utility>

#include "platform/qt/qt_settings_program.h"
#include "platform/qt/qt_text.h"
#include "ports/log.h"
#include "text/path_text.h"

namespace koropon {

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
  return OpenUrl(QUrl::fromLocalFile(path));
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
